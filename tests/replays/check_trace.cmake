# Runs `ayaboshi-sim replay SCRIPT` in WORK and compares the trace byte for byte with the
# kept trace beside the script (SCRIPT with .trace for .txt).
#   cmake -DSIM=path/to/ayaboshi-sim -DSCRIPT=script.txt -DWORK=dir -P check_trace.cmake
# When the game changes on purpose, remake a kept trace in a scratch directory (a game over
# writes kekka.txt there):  ayaboshi-sim replay script.txt > script.trace
string(REGEX REPLACE "\\.txt$" ".trace" expected "${SCRIPT}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${SCRIPT}" NAME_WE)
set(actual "${WORK}/${name}.trace")
execute_process(COMMAND "${SIM}" replay "${SCRIPT}" OUTPUT_FILE "${actual}" RESULT_VARIABLE status
                WORKING_DIRECTORY "${WORK}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ayaboshi-sim replay ${SCRIPT} exited with ${status}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${actual}" "${expected}" RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the trace of ${SCRIPT} differs from ${expected}: diff ${actual} ${expected}")
endif()
