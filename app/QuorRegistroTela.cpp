// A biblioteca das telas se apresenta ao carregar: o apresentador Qt passa a
// ser o apresentador padrão dos diálogos. O programa e os testes ligam esta
// biblioteca inteira, então o registro roda antes de main.
#include "widgets/QuorApresentadorQt.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "widgets/RelatorioVisualizador.h"

#include <QApplication>

namespace {

struct TRegistroTela {
    TRegistroTela()
    {
        DefineApresentadorPadrao(&NovoApresentadorQt);
        TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado& r) { VisualizaRelatorio(r, QApplication::activeWindow()); };
    }
};

const TRegistroTela registro;

} // namespace
