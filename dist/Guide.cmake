# The player's guide as a whole HTML page: cmark-gfm makes the body from the Markdown (with tables).
#   cmake -DCMARK=cmark-gfm -DIN=guide.md -DOUT=guide.html -P Guide.cmake
execute_process(COMMAND ${CMARK} --to html --extension table ${IN} OUTPUT_VARIABLE body
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CMARK} failed on ${IN}")
endif()
file(WRITE ${OUT}.tmp "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>tiru_demo: the player's guide</title>
<style>
body { max-width: 48em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.5; }
table { border-collapse: collapse; } td, th { border: 1px solid #999; padding: 0.2em 0.5em; vertical-align: top; }
code, pre { background: #eee; }
</style>
</head>
<body>
${body}</body>
</html>
")
file(RENAME ${OUT}.tmp ${OUT})
