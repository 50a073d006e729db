/*
 * Turns a model file plus data into prepared pages and hands them to a viewer. Both
 * PreparaRelatorio overloads choose the zebra mode, let Carrega reset and refill the shared
 * Report, and then run Prepara, which calls back into PintaZebra unless the screen gave its own
 * handler. The ImprimeRelatorio methods add only the viewer step. Models are read from the report
 * folder, which is first filled from the embedded resources when a known one is missing.
 */
#include "widgets/QuorRelatorio.h"

#include "platform/PastaPrograma.h"
#include "widgets/RelatorioVisualizador.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Os modelos que o programa traz vão nos recursos, um por arquivo de report/.
const QString PastaModelosPadrao = QStringLiteral(":/report");

} // namespace

TDeslocamentoRelatorio CalculaDeslocamento(double xMm, double yMm)
{
    // nearbyint segue o modo de arredondamento padrão: metade para o par.
    TDeslocamentoRelatorio d;
    // Rounded to whole units: 10 mm gives 35.83, so DX is 36; a negative adjustment gives a
    // negative shift.
    d.DX = int(std::nearbyint(xMm * 91.0 / 25.4));
    d.DY = int(std::nearbyint(yMm * 91.6 / 25.4));
    return d;
}

void AplicaDeslocamento(TModeloRelatorio& modelo, double xMm, double yMm)
{
    if (modelo.Paginas.empty() || (xMm == 0 && yMm == 0)) return;
    const TDeslocamentoRelatorio d = CalculaDeslocamento(xMm, yMm);
    TPaginaModelo& p = modelo.Paginas.front();
    for (TBandaRelatorio& b : p.Bandas)
        for (TObjetoRelatorio& o : b.Objetos) o.X += d.DX * UnidadeHorizontalMm;
    // The margin is stored in mm, so it is converted to units, shifted, clamped and converted
    // back. A margin of 20 units with DY -30 would give -10 and becomes 1.
    double topo = p.MargemTopo / UnidadeVerticalMm + d.DY;
    if (topo < 1) topo = 1;
    p.MargemTopo = topo * UnidadeVerticalMm;
}

TImpressaoRelatorio::TImpressaoRelatorio()
{
    // The active window is looked up when the report is shown, not when this object is built.
    Visualizador = [](const TRelatorioPreparado& r) { VisualizaRelatorio(r, QApplication::activeWindow()); };
}

void TImpressaoRelatorio::Carrega(const QString& nome, const TListaDadosRelatorio& dados,
                                  const QVariantMap& variaveis, double x, double y)
{
    // Each report starts with a white stripe, whatever colour the previous one ended on.
    ZebraCinza = false;
    Report.Limpa();
    for (const TDadosRelatorio& d : dados) Report.DefineDados(d.Nome, d.Dados);
    for (auto v = variaveis.cbegin(); v != variaveis.cend(); ++v) Report.DefineVariavel(v.key(), v.value());
    const QString caminho = CaminhoPrograma(QStringLiteral(".\\report\\") + nome);
    // Os modelos que o programa traz são postos na pasta quando faltam.
    if (!QFileInfo::exists(caminho) && !ModeloRelatorioPadrao(nome).isEmpty()) InstalaRelatoriosPadrao();
    Report.Modelo = TModeloRelatorio::CarregaArquivo(caminho);
    // Set again on every load, so a handler given by a screen for one report does not carry over
    // to the next.
    Report.AoEntrarObjeto = [this](TObjetoRelatorio& memo, TRelatorio& view) { PintaZebra(memo, view); };
    AplicaDeslocamento(Report.Modelo, x, y);
}

TRelatorioPreparado TImpressaoRelatorio::PreparaRelatorio(const QString& nome, const QAbstractItemModel* dados,
                                                         double x, double y)
{
    ZebraPorPrefixo = false;
    Carrega(nome, {{QStringLiteral("DataSet"), dados}}, {}, x, y);
    return Report.Prepara();
}

void TImpressaoRelatorio::ImprimeRelatorio(const QString& nome, const QAbstractItemModel* dados, double x, double y)
{
    const TRelatorioPreparado pronto = PreparaRelatorio(nome, dados, x, y);
    if (Visualizador) Visualizador(pronto);
}

TRelatorioPreparado TImpressaoRelatorio::PreparaRelatorio(const QString& nome, const TListaDadosRelatorio& dados,
                                                         const QVariantMap& variaveis, double x, double y,
                                                         const TAoEntrarObjeto& aoEntrar)
{
    ZebraPorPrefixo = true;
    Carrega(nome, dados, variaveis, x, y);
    // Must come after Carrega, which installs PintaZebra. The given handler replaces it whole, so
    // barcode centring is left out too.
    if (aoEntrar) Report.AoEntrarObjeto = aoEntrar;
    return Report.Prepara();
}

void TImpressaoRelatorio::ImprimeRelatorio(const QString& nome, const TListaDadosRelatorio& dados,
                                           const QVariantMap& variaveis, double x, double y,
                                           const TAoEntrarObjeto& aoEntrar)
{
    const TRelatorioPreparado pronto = PreparaRelatorio(nome, dados, variaveis, x, y, aoEntrar);
    if (Visualizador) Visualizador(pronto);
}

void TImpressaoRelatorio::PintaZebra(TObjetoRelatorio& memo, TRelatorio& view)
{
    const bool zebra = ZebraPorPrefixo ? memo.Nome.startsWith(QLatin1String("ShapeZebra"))
                                       : memo.Nome == QLatin1String("ShapeZebra");
    if (zebra) {
        memo.Fundo = ZebraCinza ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xFF, 0xFF, 0xFF);
        ZebraCinza = !ZebraCinza;
    }
    if (memo.EhCodigoBarras()) CentraCodigoBarras(memo, view);
}

void TImpressaoRelatorio::CentraCodigoBarras(TObjetoRelatorio& memo, TRelatorio& view)
{
    if (memo.Texto.isEmpty()) return;
    // Only the first line is encoded; the second cut drops the carriage return of a CRLF ending.
    QString t = memo.Texto.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
    // A bracket marks an expression, which must be evaluated first because the width depends on
    // the final text.
    if (t.contains(QLatin1Char('['))) t = view.Avalia(t);
    t = t.trimmed();
    if (t.isEmpty()) return;
    // Largura do código em unidades de relatório (módulo de uma unidade), vezes o zoom.
    const double modulos = LarguraCodigoBarrasMm(memo, t) / UnidadeHorizontalMm;
    const int w = int(std::nearbyint(modulos * memo.Zoom));
    if (w <= 0) return;
    const int largura = int(std::lround(memo.Largura / UnidadeHorizontalMm));
    // Half the spare width, in whole units: an object 200 wide with a code of 151 moves 24 right.
    // A code wider than its object gives a negative shift, to the left.
    memo.X += ((largura - w) / 2) * UnidadeHorizontalMm;
}

TImpressaoRelatorio& ImpressaoRelatorio()
{
    // One instance for all callers, so its Report and zebra flags are overwritten by each print.
    static TImpressaoRelatorio instancia;
    return instancia;
}

void ImprimeRelatorio(const QString& nome, const QAbstractItemModel* dados, double x, double y)
{
    ImpressaoRelatorio().ImprimeRelatorio(nome, dados, x, y);
}

QByteArray ModeloRelatorioPadrao(const QString& nome)
{
    // Só um nome da lista: o nome vindo da tela nunca vira caminho por si.
    for (const QString& m : ModelosRelatorioPadrao()) {
        // Case is ignored in the match, but the resource is opened with the spelling from the
        // list.
        if (nome.compare(m, Qt::CaseInsensitive) != 0) continue;
        QFile f(PastaModelosPadrao + QLatin1Char('/') + m);
        if (f.open(QIODevice::ReadOnly)) return f.readAll();
    }
    return {};
}

QStringList ModelosRelatorioPadrao()
{
    return QDir(PastaModelosPadrao).entryList({QStringLiteral("*.lrf")}, QDir::Files, QDir::Name);
}

int InstalaRelatoriosPadrao()
{
    const QString pasta = CaminhoPrograma(QStringLiteral(".\\report"));
    QDir().mkpath(pasta);
    int gravados = 0;
    for (const QString& m : ModelosRelatorioPadrao()) {
        QFile f(pasta + QLatin1Char('/') + m);
        // A model already in the folder is kept, so local changes to it survive.
        if (f.exists()) continue;
        const QByteArray texto = ModeloRelatorioPadrao(m);
        if (f.open(QIODevice::WriteOnly) && f.write(texto) >= 0) ++gravados;
    }
    return gravados;
}
