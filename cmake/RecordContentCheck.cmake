# cmake -DRACER=<the game> -DDONE=<file> -P RecordContentCheck.cmake
# Runs the game's content check and notes a pass beside the program. Errors
# are shown and leave no note (the game's start then checks and refuses);
# DONE is written only after a pass, so a build after broken content checks
# again.
execute_process(COMMAND ${RACER} --check-content --record-check
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  file(TOUCH ${DONE})
else()
  file(REMOVE ${DONE})
  message(WARNING "The content check failed (${result}); the game will refuse to start until it is mended:\n${out}${err}")
endif()
