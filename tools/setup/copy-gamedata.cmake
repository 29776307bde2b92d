# The build's copy of the hand-written data tree into the run folder:
#   cmake -DSOURCE=<gamedata> -DTARGET=<build/run> -P copy-gamedata.cmake
# Only shipped data lives in the run folder: the game keeps the player's
# settings and labs in the player's own folders (see README.md), so copying
# over the run folder at every build never takes a change of theirs back.
if(NOT SOURCE OR NOT TARGET)
    message(FATAL_ERROR "copy-gamedata.cmake needs SOURCE and TARGET")
endif()
file(COPY ${SOURCE}/ DESTINATION ${TARGET})
