# The page as served: index.html without the comments that are there for
# whoever reads its source (cmake -P, with IN and OUT).
file(READ ${IN} text)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" text "${text}")
file(WRITE ${OUT} "${text}")
