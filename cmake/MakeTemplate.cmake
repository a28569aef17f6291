# Builds the template database from the schema scripts, atomically.
# Inputs: SQLITE3, OUT, SCRIPTS (","-separated, run in order).
string(REPLACE "," ";" SCRIPTS "${SCRIPTS}")
set(tmp "${OUT}.tmp")
file(REMOVE "${tmp}")
foreach(script IN LISTS SCRIPTS)
  execute_process(COMMAND "${SQLITE3}" -bail "${tmp}" ".read '${script}'"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "template: ${script} failed: ${err}")
  endif()
endforeach()
file(RENAME "${tmp}" "${OUT}")
