# Packs one HTML page into a single-file web archive (MHTML, RFC 2557) that
# the help window's browser opens like any page. The page carries its styles
# and pictures inline (<style>, inline SVG), so the archive holds one part.
#
#   cmake -DINPUT=page.html -DOUTPUT=page.mht -P make_mhtml.cmake
#
# Lines end with CR LF as the format asks; the part travels unencoded
# ("binary"), so the text stays readable in the archive.
if(NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "make_mhtml: INPUT and OUTPUT are required")
endif()

file(READ "${INPUT}" page)
set(boundary "----=_KESTRAVO_Help_Part_7f3a9c")
string(FIND "${page}" "${boundary}" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "make_mhtml: ${INPUT} contains the part boundary")
endif()

set(title "KESTRAVO Monitor Help")
if(page MATCHES "<title>([^<]*)</title>")
    set(title "${CMAKE_MATCH_1}")
endif()
get_filename_component(name "${INPUT}" NAME)
set(location "https://help.kestravo.example/${name}")

string(REPLACE "\r\n" "\n" page "${page}")
string(REPLACE "\n" "\r\n" page "${page}")

set(nl "\r\n")
string(CONCAT archive
    "From: <Saved by KESTRAVO Monitor build>${nl}"
    "Snapshot-Content-Location: ${location}${nl}"
    "Subject: ${title}${nl}"
    "Date: Fri, 01 Jan 2016 00:00:00 +0000${nl}"
    "MIME-Version: 1.0${nl}"
    "Content-Type: multipart/related;${nl}"
    "\ttype=\"text/html\";${nl}"
    "\tboundary=\"${boundary}\"${nl}"
    "${nl}"
    "--${boundary}${nl}"
    "Content-Type: text/html; charset=\"utf-8\"${nl}"
    "Content-Transfer-Encoding: binary${nl}"
    "Content-Location: ${location}${nl}"
    "${nl}"
    "${page}${nl}"
    "--${boundary}--${nl}")

file(WRITE "${OUTPUT}.tmp" "${archive}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
