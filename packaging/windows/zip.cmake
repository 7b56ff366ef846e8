# The archive for Windows users: the folder spielleiter/ with the three programs (stripped),
# the German and English README, the starter of the demo game and the demo game's folder
# Spiel/, built by the demo's key script through the Windows runner itself.
#
#   cmake -DSOURCE_DIR=... -DWINDOW=... -DREPLAY=... -DTOOL=... -DEMULATOR=... -DSTRIP=...
#         -DWORK=... -DZIP=... -P zip.cmake
#
# EMULATOR runs the runner (Wine, its prefix in the environment); STRIP may be empty.
foreach(variable SOURCE_DIR WINDOW REPLAY TOOL WORK ZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "zip.cmake: ${variable} is not given")
  endif()
endforeach()

set(folder ${WORK}/spielleiter)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${folder}/Spiel)

foreach(program ${WINDOW} ${REPLAY} ${TOOL})
  get_filename_component(name ${program} NAME)
  if(STRIP)
    execute_process(COMMAND ${STRIP} -o ${folder}/${name} ${program} COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(COPY ${program} DESTINATION ${folder})
  endif()
endforeach()

# Text for Windows ends its lines with CR LF; the READMEs begin with the UTF-8 mark, so that
# every editor shows the umlauts and the "×".
set(texts ${SOURCE_DIR}/packaging/windows)
foreach(name LIESMICH.txt README.txt "Spiel starten.cmd")
  file(READ "${texts}/${name}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  if(name MATCHES "\\.txt$")
    string(ASCII 239 187 191 mark)
    set(text "${mark}${text}")
  endif()
  file(WRITE "${folder}/${name}" "${text}")
endforeach()

execute_process(
  COMMAND ${EMULATOR} ${folder}/spielleiter-replay.exe --dir ${folder}/Spiel
          --keys ${SOURCE_DIR}/examples/demo.keys
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR NOT EXISTS ${folder}/Spiel/QAMObjek.dat)
  message(FATAL_ERROR "zip.cmake: the demo game was not built (${status}):\n${said}")
endif()
# The session that built it is no work of the game master's: its journal stays out.
file(REMOVE_RECURSE ${folder}/Spiel/Journal)

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip spielleiter
                WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "The archive for Windows: ${ZIP}")
