# Places the default settings file beside the program unless one is there already: the
# settings a user saved from the program in the build folder survive a rebuild.
# Arguments: SRC, OUT.
if(NOT EXISTS "${OUT}")
  configure_file("${SRC}" "${OUT}" COPYONLY)
endif()
