# Places the default settings file beside the program unless one is there already: the
# settings a user saved from the program in the build folder survive a rebuild. The file
# holds the database password, so it is for its owner alone (a narrower mode stays).
# Arguments: SRC, OUT.
if(NOT EXISTS "${OUT}")
  set(_tmp "${OUT}.new")
  configure_file("${SRC}" "${_tmp}" COPYONLY)
  file(CHMOD "${_tmp}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  file(RENAME "${_tmp}" "${OUT}")
else()
  execute_process(COMMAND chmod go= "${OUT}")
endif()
