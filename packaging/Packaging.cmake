# Install rules for desktop integration and the CPack Debian package.
include(GNUInstallDirs)

set(PUNCTARA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The desktop entry, the manual pages, the AppStream text and the package
# description are filled in at build time from the picture format table (the
# MIME types "Open with" offers, the formats' names) and the version, so none
# of them can list other formats than the program reads.
add_executable(punctara_fill_template ${PUNCTARA_PACKAGING_DIR}/FillTemplate.cpp)
target_link_libraries(punctara_fill_template PRIVATE punctara_image)
set(PUNCTARA_FILLED_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(PUNCTARA_FILLED_FILES)
foreach(name punctara.desktop org.punctara.Punctara.metainfo.xml punctara.1 punctara-batch.1 description.txt)
  add_custom_command(OUTPUT ${PUNCTARA_FILLED_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PUNCTARA_FILLED_DIR}
                     COMMAND punctara_fill_template ${PUNCTARA_PACKAGING_DIR}/${name}.in ${PUNCTARA_FILLED_DIR}/${name}
                             PUNCTARA_VERSION=${PUNCTARA_VERSION}
                     DEPENDS ${PUNCTARA_PACKAGING_DIR}/${name}.in punctara_fill_template VERBATIM)
  list(APPEND PUNCTARA_FILLED_FILES ${PUNCTARA_FILLED_DIR}/${name})
endforeach()
add_custom_target(punctara_packaging_files ALL DEPENDS ${PUNCTARA_FILLED_FILES})

# The programs install themselves (src/ui, src/cli); the packaging check below
# makes sure each program target that exists lands in bin.
install(FILES ${PUNCTARA_FILLED_DIR}/punctara.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PUNCTARA_FILLED_DIR}/org.punctara.Punctara.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PUNCTARA_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/punctara)
install(FILES ${PUNCTARA_PACKAGING_DIR}/icons/punctara.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PUNCTARA_PACKAGING_DIR}/icons/punctara-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME punctara.png)
endforeach()

# Manual pages go out compressed, as Debian expects; gzip -n keeps the bytes
# free of time stamps so that two builds give the same package.
set(PUNCTARA_MAN_PAGES punctara.1 punctara-batch.1)
find_program(PUNCTARA_GZIP gzip)
foreach(page ${PUNCTARA_MAN_PAGES})
  if(PUNCTARA_GZIP)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
                       COMMAND ${PUNCTARA_GZIP} -9 -n -c ${PUNCTARA_FILLED_DIR}/${page} > ${compressed}
                       DEPENDS ${PUNCTARA_FILLED_DIR}/${page} VERBATIM)
    list(APPEND PUNCTARA_MAN_OUTPUTS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${PUNCTARA_FILLED_DIR}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
# Who answers for the package, in the Maintainer field and the changelog. The
# project has no public address yet; whoever builds packages for others sets
# "Name <address>" here (docs/packaging.md).
set(PUNCTARA_MAINTAINER "Punctara developers" CACHE STRING "Maintainer of the Debian package: Name <address>")

# The package's history, compressed the same way; a package whose version
# has no Debian revision keeps it as changelog.gz.
configure_file(${PUNCTARA_PACKAGING_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)
if(PUNCTARA_GZIP)
  set(PUNCTARA_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${PUNCTARA_CHANGELOG}
                     COMMAND ${PUNCTARA_GZIP} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog > ${PUNCTARA_CHANGELOG}
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog VERBATIM)
  list(APPEND PUNCTARA_MAN_OUTPUTS ${PUNCTARA_CHANGELOG})
  install(FILES ${PUNCTARA_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/punctara)
endif()
if(PUNCTARA_MAN_OUTPUTS)
  add_custom_target(punctara_man ALL DEPENDS ${PUNCTARA_MAN_OUTPUTS})
endif()

# The Debian package: `cpack -G DEB` in the build folder, or the package target.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME punctara)
# Debian sorts a version with a trailing letter after its bare numbers and
# before the next release, so the program's own version string serves as
# the package version.
set(CPACK_PACKAGE_VERSION ${PUNCTARA_VERSION})
set(CPACK_PACKAGE_VENDOR "Punctara developers")
set(CPACK_PACKAGE_CONTACT "${PUNCTARA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "count objects on a picture by hand with coloured markers")
# The long description is read when cpack runs (CPackProject.cmake), after
# the build has filled it in.
set(CPACK_PUNCTARA_DESCRIPTION_FILE ${PUNCTARA_FILLED_DIR}/description.txt)
set(CPACK_PROJECT_CONFIG_FILE ${PUNCTARA_PACKAGING_DIR}/CPackProject.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PUNCTARA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps finds the libraries the programs link (Qt, libjpeg, the C++
# runtime). It cannot see Qt's platform plugins, which are loaded at run time:
# Debian ships the X11 one with libqt6gui6, some derivatives in
# qt6-qpa-plugins, so that package is named here to be sure a window can open.
# The window's fonts are DejaVu Sans and its condensed face, which the layout's
# widths were fitted to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-dejavu-extra")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/" "/\\\\.cache/")

include(CPack)

if(PUNCTARA_BUILD_TESTS)
  set(PUNCTARA_INSTALLED_PROGRAMS)
  foreach(program punctara punctara-batch)
    if(TARGET ${program})
      list(APPEND PUNCTARA_INSTALLED_PROGRAMS ${program})
    endif()
  endforeach()
  foreach(mode install deb)
    add_test(NAME packaging_${mode}
             COMMAND ${PUNCTARA_PACKAGING_DIR}/check-package.sh ${mode} ${CMAKE_BINARY_DIR} ${PUNCTARA_INSTALLED_PROGRAMS})
  endforeach()
  set(check_environment PUNCTARA_VERSION=${PUNCTARA_VERSION}
                        PUNCTARA_FILL_TEMPLATE=$<TARGET_FILE:punctara_fill_template>)
  set_tests_properties(packaging_install PROPERTIES ENVIRONMENT "${check_environment}")
  set_tests_properties(packaging_deb PROPERTIES ENVIRONMENT
                       "${check_environment};PUNCTARA_MAINTAINER=${PUNCTARA_MAINTAINER}")
  # Both install from the build tree, and cpack first brings the tree up to
  # date: the two must not run at once.
  set_tests_properties(packaging_install packaging_deb PROPERTIES RESOURCE_LOCK punctara_build_tree_install)
  set_tests_properties(packaging_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
