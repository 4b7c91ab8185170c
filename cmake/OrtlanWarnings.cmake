# Every target of ours builds warning-free at -Wall -Wextra; ortlan_warnings() applies the set.
function(ortlan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
