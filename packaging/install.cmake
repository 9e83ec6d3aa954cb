# Installing the desktop emulator, and its Debian package. The layout is
# that of any Debian package: the programs in bin/, the firmware and the
# sample programs in share/zavemu/ (firmware/CMakeLists.txt), where zavemu
# finds its default images from its own directory, so an installed tree
# may be moved or unpacked anywhere; the desktop entry, the icon, the
# manual page and the README.
#
#   cmake --install build --prefix DIR
#   cpack --config build/CPackConfig.cmake -G DEB    (zavemu_VERSION-1_ARCH.deb)
set(ZAV_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS zavemu zavpack zavdisk zavcpm RUNTIME DESTINATION bin)
install(FILES ${ZAV_PACKAGING}/zavemu.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/zavemu)

# The icon is pixel art in the machine's palette, 32 pixels square, drawn
# at whole multiples so that every size keeps its edges.
set(ZAV_ICONS "")
foreach(size 32 64 128 256)
  math(EXPR scale "${size} / 32")
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}/zavemu.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND icongen ${ZAV_PACKAGING}/zavemu-icon.txt ${scale} ${icon}
    DEPENDS icongen ${ZAV_PACKAGING}/zavemu-icon.txt
    COMMENT "Drawing the ${size}x${size} icon")
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  list(APPEND ZAV_ICONS ${icon})
endforeach()

# The manual page, made from zavemu --help by Debian's help2man.
find_program(HELP2MAN help2man REQUIRED)
set(ZAV_SUMMARY "emulator of the Zavik-128, an 8-bit home computer built around an Intel 8080")
set(ZAV_MANPAGE ${CMAKE_BINARY_DIR}/zavemu.1.gz)
add_custom_command(
  OUTPUT ${ZAV_MANPAGE}
  COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:zavemu> -DVERSION=${PROJECT_VERSION}
          "-DNAME=${ZAV_SUMMARY}" -DINCLUDE=${ZAV_PACKAGING}/zavemu.h2m -DOUTPUT=${ZAV_MANPAGE}
          -P ${ZAV_PACKAGING}/manpage.cmake
  DEPENDS zavemu ${ZAV_PACKAGING}/zavemu.h2m ${ZAV_PACKAGING}/manpage.cmake
  COMMENT "Writing the manual page from zavemu --help")
install(FILES ${ZAV_MANPAGE} DESTINATION share/man/man1)

# Made by the default build, so that cmake --install finds them.
add_custom_target(desktop ALL DEPENDS ${ZAV_ICONS} ${ZAV_MANPAGE})

# The Debian package holds what cmake --install puts under /usr; its
# dependencies are the libraries' packages, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavemu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zavemu developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${ZAV_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION
    "Runs the machine's monitor ROM and ROM disk in a window, with the monitor\n"
    "console on F10, key-scripted headless runs, a debugger and machine states.\n"
    "Ships its own firmware and demo programs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
