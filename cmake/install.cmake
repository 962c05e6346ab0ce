# Installing the suite: the suite directory (every program and data file
# of build/suite) as PREFIX/lib/zav, zav itself reached from PREFIX/bin
# through a link (it finds the suite directory from its own executable),
# the manual page and the bash completion. CPack makes a Debian package of
# the same tree.
set(ZAV_INSTALL_SUITE lib/zav)
install(TARGETS zav srcfind srcdoc srcfunc zavsh RUNTIME DESTINATION ${ZAV_INSTALL_SUITE})
install(FILES ${ZAV_SUITE_DIR}/ZAV.DB ${ZAV_SUITE_DIR}/ZAV.SCN ${ZAV_SUITE_DIR}/PROMPT.ANS
        DESTINATION ${ZAV_INSTALL_SUITE})
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(REMOVE \"\${bin}/zav\")
  file(CREATE_LINK ../${ZAV_INSTALL_SUITE}/zav \"\${bin}/zav\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/zav -> ../${ZAV_INSTALL_SUITE}/zav\")
")
install(FILES ${PROJECT_SOURCE_DIR}/data/install/zav.1 DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/install/zav.bash DESTINATION share/bash-completion/completions
        RENAME zav)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/sample DESTINATION share/doc/zav)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zav)
set(CPACK_PACKAGE_VERSION 0.9.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for C programmers: search, search and replace, function analysis")
set(CPACK_PACKAGE_CONTACT "zav maintainers <zav@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
