# Sanitizer flags for the whole build, chosen by TALLYHAWK_SANITIZE.
if(TALLYHAWK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TALLYHAWK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TALLYHAWK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TALLYHAWK_SANITIZE must be address, thread or empty")
endif()
