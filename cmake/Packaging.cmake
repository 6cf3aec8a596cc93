# The Debian package: `cpack -G DEB` in a release build configured with
# -DCLIPHARBOR_PACKAGE=ON (scripts/package.sh does both) makes clipharbor_<version>_amd64.deb
# with the two programs, the FFmpeg and update modules in lib/clipharbor (where the programs look for them:
# <program folder>/../lib/clipharbor/), the desktop entry, the icons, the AppStream metainfo, a
# manual page per program made from its --help by help2man, and the dependencies dpkg-shlibdeps
# finds in the programs and the module.
include(GNUInstallDirs)

set(CLIPHARBOR_APPSTREAM_ID com.larkspan.clipharbor)
configure_file(${CMAKE_SOURCE_DIR}/resources/${CLIPHARBOR_APPSTREAM_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${CLIPHARBOR_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${CLIPHARBOR_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

option(CLIPHARBOR_PACKAGE "Make the manual pages and the package's documentation files" OFF)
if(CLIPHARBOR_PACKAGE)
  find_program(HELP2MAN help2man REQUIRED)
  find_program(GZIP gzip REQUIRED)
  set(man_dir ${CMAKE_BINARY_DIR}/packaging/man)
  set(doc_dir ${CMAKE_BINARY_DIR}/packaging/doc)
  file(MAKE_DIRECTORY ${man_dir} ${doc_dir})

  # One page per program, from the program's own --help and --version.
  set(man_pages)
  foreach(program clipharbor clipharbor-cli)
    if(program STREQUAL "clipharbor")
      set(summary "edit the metadata of many media files at once")
    else()
      set(summary "run ClipHarbor's commands without a window")
    endif()
    add_custom_command(OUTPUT ${man_dir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --section=1 --name=${summary}
              --output=${man_dir}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${man_dir}/${program}.1
      DEPENDS ${program}
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND man_pages ${man_dir}/${program}.1.gz)
  endforeach()

  # Debian wants the change log compressed, without a time stamp in the gzip header.
  configure_file(${CMAKE_SOURCE_DIR}/resources/packaging/changelog.in ${doc_dir}/changelog @ONLY)
  add_custom_command(OUTPUT ${doc_dir}/changelog.gz
    COMMAND ${GZIP} -9nc ${doc_dir}/changelog > ${doc_dir}/changelog.gz
    DEPENDS ${doc_dir}/changelog
    VERBATIM)
  add_custom_target(clipharbor_package_files ALL DEPENDS ${man_pages} ${doc_dir}/changelog.gz)

  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/packaging/copyright ${doc_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/clipharbor)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME clipharbor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Larkspan)
set(CPACK_PACKAGE_CONTACT "Larkspan <support@larkspan.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "edit the metadata of many media files at once")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Larkspan <support@larkspan.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.larkspan.com/clipharbor)
# CPack puts the summary in front as the synopsis and indents these lines (an empty one becomes
# the " ." paragraph break).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "ClipHarbor gathers videos, audio files and photos into one list, shows and
edits their metadata (MP4, MOV and M4V atoms, MP3 ID3 tags, FLAC, WAV, AIFF
and M4A tags, photo EXIF, GPS and IPTC), renames, re-dates, exports and
reloads metadata in batches, and processes videos. Every result is a new
file in one output folder; source files are never changed.

clipharbor-cli runs the same commands without a window.")
# The libraries the programs and the FFmpeg module link come from dpkg-shlibdeps; what they load
# at run time (Qt's window-system plugins, libheif for HEIF photos, libgphoto2 for cameras, the
# player's GStreamer elements) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libheif1, libgphoto2-6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
