// Linked into every test that can reach the printable documents: they load the PDF module
// built into the program folder, as the trainer loads the one beside it.
#include "print/pdf_documents.h"

namespace {
const bool kPdfModuleSet = (UsePdfModule(QStringLiteral(KEYVORA_PROGRAM_DIR "/libkeyvora-pdf.so")), true);
}
