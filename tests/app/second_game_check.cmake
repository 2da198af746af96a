# Two games on one data folder: the second plays without saving, so neither overwrites the
# other's progress. The first game is stood in for by flock(1) holding the folder's lock, as a
# running game holds it.
#   cmake -DSX=<snarlix> -DDATA=<folder> -P second_game_check.cmake
file(REMOVE_RECURSE "${DATA}")

function(autoplay levels expect_level)
  execute_process(COMMAND ${ARGN} ${SX} --headless --autoplay ${levels} --seed 1 --data-dir ${DATA}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "exit ${rc}\n${err}")
  endif()
  if(NOT out MATCHES "\"currLevel\":${expect_level},[^\n]*\"summary\":true")
    message(FATAL_ERROR "expected currLevel ${expect_level} at the end:\n${out}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

autoplay(2 3)
if(err MATCHES "in use by another")
  message(FATAL_ERROR "a game alone on its folder was told it shares it:\n${err}")
endif()

# While the folder is held: one line, and the game plays on from a fresh start in memory.
autoplay(3 4 flock ${DATA})
if(NOT err MATCHES "Preferences: [^\n]* is in use by another running game; progress will not be saved this run\n")
  message(FATAL_ERROR "no line about the folder in use:\n${err}")
endif()

# Nothing of the second game reached the folder: the next game goes on from level 3.
autoplay(1 4)
