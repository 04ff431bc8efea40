# Library sources are compiled in batches of eight (they share the standard
# library, fmt and the library's own headers, so each batch parses those once).
# A file here is compiled on its own: a name it keeps to itself (in an
# anonymous namespace or static) is also one another file of the same library
# keeps to itself in the same namespace, or one that another file brings in
# with a using-directive, or a header of the library declares.
set(TOVIK_SOURCES_ALONE
  schematron-engine/src/run.cpp
  schematron-parse/src/load.cpp
  schematron-xpath/src/eval/ebv.cpp
  schematron-xpath/src/functions/datetime.cpp
  schematron-xpath/src/functions/documents.cpp
  schematron-xpath/src/functions/format.cpp
  schematron-xpath/src/functions/node.cpp
  schematron-xpath/src/functions/numeric.cpp
  schematron-xpath/src/functions/qname.cpp
  schematron-xpath/src/functions/regex.cpp
  schematron-xpath/src/functions/sequence.cpp
  schematron-xpath/src/functions/string.cpp
  tovik-document-view-commands/src/digest.cpp
  tovik-document-view-form/src/form.cpp
  tovik-einvoice-edit/tovik-format-en16931/cii/src/cii.cpp
  tovik-einvoice-edit/tovik-format-en16931/ubl/src/detect.cpp
  tovik-xml/src/parser/dtd.cpp
  tovik-xml/src/parser/names.cpp
  tovik-xml/src/valid.cpp
  zandor-expr/src/eval.cpp
  zandor-validation/src/bridge/font/cmap.cpp
  zandor-validation/src/bridge/fontprog/glyph_names.cpp
  zandor-validation/src/bridge/op/colour.cpp
)
