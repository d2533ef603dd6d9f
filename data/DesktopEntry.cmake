# The Exec= and TryExec= values for a binary path: Exec quotes the path when
# it holds a character the desktop entry format reserves, escaping inside the
# quotes; both escape backslashes as the format's strings do.
function(lumvex_desktop_exec path exec_var tryexec_var)
  string(REPLACE "\\" "\\\\" tryexec "${path}")
  set(exec "${path}")
  if(path MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\\\"" exec "${exec}")
    string(REPLACE "$" "\\\\$" exec "${exec}")
    string(REPLACE "`" "\\\\`" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  set(${exec_var} "${exec}" PARENT_SCOPE)
  set(${tryexec_var} "${tryexec}" PARENT_SCOPE)
endfunction()
