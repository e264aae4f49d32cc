# The install step. The program keeps its dictionaries and sounds beside its file, so it goes
# with them into a folder of its own, lib/quillvane, reached from bin/ through a relative link
# (the program finds its folder through /proc/self/exe, which resolves the link). The console
# tool goes into bin/; the desktop entry and the icon put the program into the desktop's menus.

set(QVN_INSTALL_PROGRAM_DIR "lib/quillvane")

install(TARGETS quillvane DESTINATION "${QVN_INSTALL_PROGRAM_DIR}")
install(TARGETS qvn_sampletool DESTINATION bin)
if(TARGET american_dictionary)
  install(FILES "${QVN_AMERICAN_ADM}" DESTINATION "${QVN_INSTALL_PROGRAM_DIR}/Dictionaries")
endif()
install(FILES ${QVN_SOUND_FILES} DESTINATION "${QVN_INSTALL_PROGRAM_DIR}/Sounds")
# Evaluated at install time, so "cmake --install --prefix" and DESTDIR both hold.
install(CODE "
  set(qvn_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${qvn_bin}\")
  message(STATUS \"Installing: \${qvn_bin}/quillvane\")
  file(CREATE_LINK \"../${QVN_INSTALL_PROGRAM_DIR}/quillvane\" \"\${qvn_bin}/quillvane\" SYMBOLIC)
  # A link made here is no install rule's file: listed by hand, so the manifest names every
  # file the install put down (and an uninstall from it removes the link too). Like the rules'
  # files it is listed where it is installed, without the staging folder.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/bin/quillvane\")
")
install(FILES "${CMAKE_SOURCE_DIR}/tools/desktop_entry/Quillvane.desktop"
        DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/tools/desktop_entry/quillvane.svg"
        DESTINATION share/icons/hicolor/scalable/apps)
