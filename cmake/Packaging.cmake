# Where an install puts things, and the .deb built from the same install rules (cpack -G DEB).
#
# The program, the tools and engine.so share one private folder, because each of them loads
# engine.so from its own folder by absolute path: MARVIK_INSTALL_PROGRAMDIR, lib/marvik under the
# prefix (not the multiarch library folder: nothing in it is a shared library for others). The
# bin folder holds relative symbolic links to the commands in it. An install also puts the file
# "installed" there, so that the program keeps its data in $XDG_DATA_HOME/marvik, not beside
# itself.
include(GNUInstallDirs)
set(MARVIK_INSTALL_PROGRAMDIR "lib/marvik" CACHE STRING
    "Folder under the prefix for the program, its tools and engine.so")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Folders that an install creates for a destination take the installer's umask; the program
# folder is made explicitly so that it is 0755 under any umask. The shared folders (bin,
# share/applications, ...) keep whatever mode they have or the umask gives them.
install(DIRECTORY DESTINATION ${MARVIK_INSTALL_PROGRAMDIR})

# Installs the executable `target` into the program folder and a command of the same name, a
# symbolic link to it, into the bin folder.
function(marvik_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${MARVIK_INSTALL_PROGRAMDIR})
  cmake_path(ABSOLUTE_PATH MARVIK_INSTALL_PROGRAMDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
             OUTPUT_VARIABLE program_dir)
  file(RELATIVE_PATH link_target "${CMAKE_INSTALL_FULL_BINDIR}" "${program_dir}/${target}")
  set(link "${CMAKE_CURRENT_BINARY_DIR}/command/${target}")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/command")
  file(CREATE_LINK "${link_target}" "${link}" SYMBOLIC)
  install(FILES "${link}" DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The .deb: dpkg-shlibdeps (dpkg-dev) finds the libraries the binaries link; the Japanese UI font,
# the WebEngine helper process and Qt's own translations are loaded at run time, so they are
# named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marvik)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Marvik developers")
set(CPACK_PACKAGE_CONTACT "Marvik developers <dev@marvik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tabbed web browser for the Orvantis link index")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Marvik downloads the index pages of the Orvantis link-index site, shows their articles in a\n"
    "docked tree by date and by source, and opens them in browser tabs with the configured\n"
    "Referer and User-Agent. It includes marvik-index, which prints the articles of an index\n"
    "page, and marvik-settings, which reads and writes data.ini values.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/PackageFolderModes.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is loaded on first use by its soname, so no binary names it for dpkg-shlibdeps: 7.85.0
# is the first libcurl with CURLOPT_PROTOCOLS_STR, the newest thing the download client uses.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, libqt6webenginecore6-bin, qt6-translations-l10n, libcurl4 (>= 7.85.0)")
include(CPack)
