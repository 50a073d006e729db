/*
 * Takes a finished report to the viewer, a printer or a PDF on disk. Entrega tries these in order:
 * the viewer callback, the EnvioImpressora hook, a printer found by ImpressoraDisponivel, and last
 * GravaSemImpressora, which names the file through ArquivoLivre and announces it through Aviso.
 * The std::function globals are shared by the process; an empty one leaves the system's own query
 * or the normal printing in place, or, for Aviso, means that nobody is told.
 */
#include "platform/SaidaImpressao.h"

#include "platform/PastaPrograma.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace SaidaImpressao {

std::function<QStringList()> ConsultaImpressoras;
std::function<QString()> ConsultaImpressoraPadrao;
std::function<void(const TRelatorioPreparado&, const QString&)> EnvioImpressora;
std::function<void(const QString&, const QString&)> Aviso;

QString ImpressoraPadraoSistema()
{
    // Trimmed so that an answer made only of spaces counts as having no default printer, which
    // Entrega tests with isEmpty.
    if (ConsultaImpressoraPadrao) return ConsultaImpressoraPadrao().trimmed();
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    return padrao.isNull() ? QString() : padrao.printerName();
}

QString ImpressoraDisponivel(const QString& escolhida)
{
    const QString nome = escolhida.trimmed();
    if (!nome.isEmpty()) {
        const QStringList instaladas =
            ConsultaImpressoras ? ConsultaImpressoras() : QPrinterInfo::availablePrinterNames();
        // The match is exact, including case; a name that differs only in case falls through to
        // the default printer.
        if (instaladas.contains(nome)) return nome;
    }
    return ImpressoraPadraoSistema();
}

QString PastaImpressos()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/Impressos"));
}

QString ArquivoLivre(const QString& pasta, const QString& titulo)
{
    QString base;
    for (const QChar c : titulo.simplified()) {
        // A run of other characters becomes a single hyphen, and none is put at the start: "Nota
        // 12/3" gives "Nota-12-3".
        if (c.isLetterOrNumber()) base += c;
        else if (!base.isEmpty() && !base.endsWith(QLatin1Char('-'))) base += QLatin1Char('-');
    }
    while (base.endsWith(QLatin1Char('-'))) base.chop(1);
    if (base.isEmpty()) base = QStringLiteral("Impressao");
    // Only the title is cut to 80 characters, so the date and time stay whole.
    base = base.left(80) + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString arquivo = QDir(pasta).filePath(base + QStringLiteral(".pdf"));
    // The time goes down to the second, so a repeated title within one second needs the suffix:
    // the second file ends in "-2.pdf".
    for (int n = 2; QFileInfo::exists(arquivo); ++n)
        arquivo = QDir(pasta).filePath(base + QStringLiteral("-%1.pdf").arg(n));
    return arquivo;
}

QString TextoSalvoEmPDF(const QString& titulo, const QString& arquivo)
{
    const QString nome = titulo.trimmed().isEmpty() ? QStringLiteral("O documento") : titulo.trimmed();
    return QStringLiteral("Não há impressora instalada neste computador.\r\n\r\n"
                          "%1 foi salvo em PDF:\r\n%2\r\n\r\n"
                          "Abra o arquivo para imprimi-lo em outro computador ou enviá-lo por e-mail.")
        .arg(nome, QDir::toNativeSeparators(arquivo));
}

QString GravaSemImpressora(const TRelatorioPreparado& relatorio, const QString& titulo)
{
    const QString pasta = PastaImpressos();
    if (!QDir().mkpath(pasta))
        throw ERelatorio(QStringLiteral("Não foi possível criar a pasta dos documentos impressos: ") +
                         QDir::toNativeSeparators(pasta));
    const QString nome = titulo.trimmed().isEmpty() ? relatorio.Titulo : titulo;
    const QString arquivo = ArquivoLivre(pasta, nome);
    relatorio.ExportaPDF(arquivo);
    if (Aviso) Aviso(QStringLiteral("Impressão"), TextoSalvoEmPDF(nome, arquivo));
    return arquivo;
}

TResultado Entrega(const TRelatorioPreparado& relatorio, const TPedido& pedido)
{
    TResultado r;
    // A preview requested without a callback is not an error: the request goes on to be printed.
    if (pedido.Visualizar && pedido.Visualizador) {
        pedido.Visualizador(relatorio);
        r.Destino = TDestino::Visualizacao;
        return r;
    }
    if (EnvioImpressora) {
        // A fila trocada (testes) recebe como a do sistema.
        r.Destino = TDestino::Impressora;
        // The hook comes before the printer lookup, so this is the name as requested, possibly
        // empty or not installed.
        r.Impressora = pedido.Impressora;
        EnvioImpressora(relatorio, pedido.Impressora);
        return r;
    }
    const QString impressora = ImpressoraDisponivel(pedido.Impressora);
    if (impressora.isEmpty()) {
        r.Destino = TDestino::PDF;
        r.ArquivoPDF = GravaSemImpressora(relatorio, pedido.Titulo);
        return r;
    }
    r.Destino = TDestino::Impressora;
    r.Impressora = impressora;
    QPrinter qp(QPrinter::HighResolution);
    // The printer is set before the callback runs, so pedido.Imprime receives it already chosen.
    qp.setPrinterName(impressora);
    if (!pedido.Titulo.isEmpty()) qp.setDocName(pedido.Titulo);
    if (pedido.Imprime) pedido.Imprime(relatorio, qp);
    else relatorio.Imprime(qp);
    return r;
}

} // namespace SaidaImpressao
