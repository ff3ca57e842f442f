# The page's script hashes as the build computes them (src/shell/page_hashes.cmake):
#   cmake -DHASHES=src/shell/page_hashes.cmake -P page_hashes_test.cmake
# Fails (FATAL_ERROR) on the first case that differs. The expected sources are
# 'sha256-' + base64(SHA-256(body)) as RFC 4648 and FIPS 180-4 give them.
include("${HASHES}")

set(failures 0)
function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(SEND_ERROR "${what}: got [${got}] want [${want}]")
  endif()
endfunction()

# SHA-256 known digests, in base64.
foreach(pair
    "|47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="
    "abc|ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="
    "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq|JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE=")
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} input)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${pair}" ${from} -1 want)
  string(SHA256 digest "${input}")
  cw_hex_to_base64("${digest}" got)
  expect("sha256 of '${input}'" "${got}" "${want}")
endforeach()
string(REPEAT "a" 1000 thousand)
string(SHA256 digest "${thousand}")
cw_hex_to_base64("${digest}" got)
expect("sha256 of 1000 a" "${got}" "Qe3s5C1j6Nm/UVqbppMuHCDLyfWl0TRkWttdsblzfqM=")

# Base64 pads short input ("foobar": 66 6f 6f 62 61 72).
cw_hex_to_base64("" got)
expect("base64 of nothing" "${got}" "")
cw_hex_to_base64("66" got)
expect("base64 of f" "${got}" "Zg==")
cw_hex_to_base64("666f" got)
expect("base64 of fo" "${got}" "Zm8=")
cw_hex_to_base64("666f6f626172" got)
expect("base64 of foobar" "${got}" "Zm9vYmFy")

# Exactly the inline script bodies.
function(check what html want)
  set(page "${html}")
  cw_inline_script_hashes(page got)
  expect("${what}" "${got}" "${want}")
endfunction()
check("plain inline script" "<p>x</p><script>let a = 1;</script>"
  "'sha256-xY6QKfH9PRsQnLz56nj6MBwiK5oHg+im1Jkpdp1x/Ck='")
check("module script with attributes, any case" "<SCRIPT type=\"module\" crossorigin>go()</Script >"
  "'sha256-5KYv+PUboo5h+0+YAtGRPbwv5d/QxzHslP4YGnUaxRw='")
check("external script left out" "<script src=\"x.js\"></script><script>b()</script>"
  "'sha256-cf242PFc/kb7xD0Qzhsmd9vvRkc+cWFmbi+k+YvtdKc='")
check("unquoted src, and src without a value" "<script src=a.js></script><script async src></script>" "")
check("data-src is not src" "<script data-src=\"x\">c()</script>"
  "'sha256-uv6BXxguRKhBqgeOtcyTvppA2Vttceh37dUo7xwS8Ug='")
check("'>' inside an attribute value" "<script nonce=\"a>b\">d()</script>"
  "'sha256-4zBr8UBpE9eDnLz2rHNIBoz7HsYVPjh/vsTpDpPSmAA='")
check("not a script tag" "<scripts>e()</scripts><noscript>f</noscript>" "")
check("two scripts in order" "<script>1</script><div></div><script>\n2\n</script>"
  "'sha256-a4ayc/80/OGda4BO/1o/V0etpOqiLx1JwB5S3beHW0s=';'sha256-rAHRYt9DfYpZQ6hDngDBW3KU8orAXgZCHuC82Hj2EHk='")
check("unterminated script ignored" "<script>never closed" "")
check("semicolons and brackets in a body" "<script>a();[b];c\\d</script>"
  "'sha256-9kUmxRP48mDQac8/Nv7TGR9uo63T5gTW1kbXVlBYVVE='")
