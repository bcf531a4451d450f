# The include roots decide what a layer sees only if every include goes
# through them: an include in src/ that climbs a folder ("../", anywhere in
# the path) or names an absolute path reaches a header beside the including
# file or beside include/ and passes the layer order by. Fails naming each
# such line.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cc)
set(found)
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*\\.\\.[/\\]|[/\\]|[A-Za-z]:)")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    list(APPEND found "${name}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "includes that bypass the layer roots:\n  ${found}")
endif()
