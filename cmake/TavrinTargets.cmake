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
