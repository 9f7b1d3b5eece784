# Creates the database from the schema unless a database is already there: a database
# in use is never replaced by the build. It holds the account passwords, so it is for its
# owner alone (a narrower mode stays). Arguments: SQLITE3, SCHEMA, OUT.
if(EXISTS "${OUT}")
  execute_process(COMMAND chmod go= "${OUT}")
  return()
endif()
set(_tmp "${OUT}.new")
file(REMOVE "${_tmp}")
execute_process(COMMAND "${SQLITE3}" -bail "${_tmp}" ".read ${SCHEMA}"
                RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  file(REMOVE "${_tmp}")
  message(FATAL_ERROR "cannot create ${OUT}: ${_err}")
endif()
file(CHMOD "${_tmp}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
file(RENAME "${_tmp}" "${OUT}")
