# The demo game, played by its key script through the runner into a folder of its own:
#
#   cmake -DREPLAY=... -DKEYS=... -DDIR=... -P demo.cmake
#
# The folder is made anew, so that it holds the three files of the game and nothing else.
foreach(variable REPLAY KEYS DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "demo.cmake: ${variable} is not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${REPLAY} --dir ${DIR} --keys ${KEYS}
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
foreach(name QAMObjek.dat QAMSpiel.dat Nordmark.dat)
  if(NOT status EQUAL 0 OR NOT EXISTS ${DIR}/${name})
    message(FATAL_ERROR "demo.cmake: the demo game was not built (${status}):\n${said}")
  endif()
endforeach()
# The run's journal is no part of the game.
file(REMOVE_RECURSE ${DIR}/Journal)
