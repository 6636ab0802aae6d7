# Installed layout: <prefix>/lib/vorta/ is the program folder (programs, server library, help,
# the client's Firebird root), with links in <prefix>/bin and a desktop entry.
include(GNUInstallDirs)
set(VORTA_INSTALL_DIR lib/vorta)

foreach(_prog vorta vorta-db)
  if(TARGET ${_prog})
    install(TARGETS ${_prog} RUNTIME DESTINATION ${VORTA_INSTALL_DIR})
    install(CODE "
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      execute_process(COMMAND ${CMAKE_COMMAND} -E create_symlink
        ../${VORTA_INSTALL_DIR}/${_prog} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${_prog}\")")
  endif()
endforeach()
if(TARGET VortaUDFLib)
  install(TARGETS VortaUDFLib LIBRARY DESTINATION ${VORTA_INSTALL_DIR})
endif()
if(TARGET VortaUDR)
  install(TARGETS VortaUDR LIBRARY DESTINATION ${VORTA_INSTALL_DIR})
endif()
install(FILES ${VORTA_BIN_DIR}/Vorta.hlp DESTINATION ${VORTA_INSTALL_DIR} OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/database/ DESTINATION ${VORTA_INSTALL_DIR}/database
  FILES_MATCHING PATTERN "*.sql")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vorta.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vorta.svg DESTINATION share/icons/hicolor/scalable/apps)
# The installed client root names the installed program folder as its UDF location and holds
# the UDR module in its UDR folder.
install(CODE "
  set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VORTA_INSTALL_DIR}\")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-fbroot client
    \"\${_dir}/firebird\" \"\${CMAKE_INSTALL_PREFIX}/${VORTA_INSTALL_DIR}\" ${VORTA_FB_HOME}
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR \"make-fbroot failed\")
  endif()
  # The root's UDR folder holds a copy of the installed module (also under DESTDIR).
  if(EXISTS \"\${_dir}/VortaUDR.so\")
    file(COPY \"\${_dir}/VortaUDR.so\" DESTINATION \"\${_dir}/firebird/plugins/udr\")
  endif()")
