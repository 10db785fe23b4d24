# Debian's MuPDF 1.21 ships only static archives; its mupdf.pc lists the wrong libraries,
# so the link line is spelled out here.
find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h REQUIRED)
find_library(MUPDF_LIBRARY NAMES libmupdf.a REQUIRED)
find_library(MUPDF_THIRD_LIBRARY NAMES libmupdf-third.a REQUIRED)
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
find_library(MUJS_LIBRARY mujs REQUIRED)
find_library(GUMBO_LIBRARY gumbo REQUIRED)
find_library(OPENJP2_LIBRARY openjp2 REQUIRED)
find_library(JBIG2DEC_LIBRARY jbig2dec REQUIRED)

add_library(mupdf::mupdf INTERFACE IMPORTED)
target_include_directories(mupdf::mupdf SYSTEM INTERFACE ${MUPDF_INCLUDE_DIR})
target_link_libraries(mupdf::mupdf INTERFACE
  ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY}
  ${MUJS_LIBRARY} ${GUMBO_LIBRARY} ${OPENJP2_LIBRARY} ${JBIG2DEC_LIBRARY}
  JPEG::JPEG ZLIB::ZLIB m Freetype::Freetype PkgConfig::HARFBUZZ)
