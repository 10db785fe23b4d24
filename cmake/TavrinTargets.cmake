# Run paths of the deliverables: the program finds its libraries in lib/ beside it,
# the libraries find each other in their own folder.
function(tavrin_shared_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/lib
    BUILD_RPATH "\$ORIGIN"
    INSTALL_RPATH "\$ORIGIN"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(tavrin_program target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    BUILD_RPATH "\$ORIGIN/lib"
    INSTALL_RPATH "\$ORIGIN/lib")
endfunction()


# Qt's headers are most of a Qt source file's compile time: each target parses the ones its
# files use most once. WIDGETS adds the widget headers, GTEST the test framework.
function(tavrin_precompiled_qt_headers target)
  cmake_parse_arguments(ARG "WIDGETS;GTEST" "" "" ${ARGN})
  set(headers <QByteArray> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QList> <QMap>
    <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QVector>
    <memory> <string> <vector>)
  if(ARG_WIDGETS)
    list(APPEND headers <QApplication> <QColor> <QEvent> <QHBoxLayout> <QLabel> <QMouseEvent>
      <QPainter> <QPushButton> <QVBoxLayout> <QWidget>)
  endif()
  if(ARG_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Code that only drives the code under test (tests, benchmarks) compiles without the sanitizers'
# instrumentation, in half the time; its programs link the runtime, so every allocation and the
# instrumented libraries are still checked.
function(tavrin_uninstrumented_directory)
  if(NOT TAVRIN_SANITIZE_COMPILE_OPTIONS)
    return()
  endif()
  get_directory_property(options COMPILE_OPTIONS)
  list(REMOVE_ITEM options ${TAVRIN_SANITIZE_COMPILE_OPTIONS})
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
  # Code that talks to the runtime (pausing the leak check, say) still finds it.
  add_compile_definitions(TAVRIN_SANITIZER_RUNTIME)
endfunction()

# A source of the code under test compiled into a program of such a directory keeps them.
function(tavrin_instrumented_sources)
  if(TAVRIN_SANITIZE_COMPILE_OPTIONS)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${TAVRIN_SANITIZE_COMPILE_OPTIONS})
  endif()
endfunction()
