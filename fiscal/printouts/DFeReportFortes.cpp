#include "fiscal/printouts/DFeReportFortes.h"

#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/ArquivoPrivado.h"
#include "platform/PastaPrograma.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace TDFeReportFortes {

std::function<bool(QPrinter&)> DialogoImpressao;
std::function<void(const TRelatorioPreparado&)> VisualizadorImpressao;

QString ImpressoraPadraoSistema()
{
    return SaidaImpressao::ImpressoraPadraoSistema();
}

bool AjustarReport(QPrinter& impressora, const TDoxDFeReport& config)
{
    if (config.NumCopias() > 0) {
        if (!config.Impressora().isEmpty() && config.Impressora() != impressora.printerName()) {
            const QPrinterInfo info = QPrinterInfo::printerInfo(config.Impressora());
            if (!info.isNull()) impressora.setPrinterName(info.printerName());
        }
        const QPrinterInfo atual = QPrinterInfo::printerInfo(impressora.printerName());
        if (!atual.isNull() && atual.supportedDuplexModes().size() > 1) impressora.setDuplex(QPrinter::DuplexNone);
        if (impressora.copyCount() != config.NumCopias()) impressora.setCopyCount(config.NumCopias());
    }
    return config.MostraSetup() && !config.MostraPreview();
}

QString AjustarFiltroPDF(const TDoxDFeReport& /*config*/, const QString& arquivo)
{
    QString nome = arquivo.trimmed();
    if (nome.isEmpty()) throw EDFeReport(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    nome = NormalizaSeparadores(nome);
    if (!nome.contains(QLatin1Char('/'))) return QDir(PastaPrograma()).filePath(QFileInfo(nome).fileName());
    const QString pasta = QFileInfo(nome).path();
    if (!CriarPastaPrivada(pasta))
        throw EDFeReport(QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta + QStringLiteral(" não pode ser criado"));
    return nome;
}

bool CarregarLogo(QImage& imagem, const QString& logo)
{
    imagem = QImage();
    const QString texto = logo.trimmed();
    if (texto.isEmpty()) return false;
    if (!texto.contains(QChar(0)) && QFileInfo(texto).isFile()) {
        imagem.load(texto);
        return !imagem.isNull();
    }
    // o próprio texto como os bytes de uma imagem (cada caractere um byte)
    if (!imagem.loadFromData(logo.toLatin1())) imagem = QImage();
    return !imagem.isNull();
}

void AjustarLogo(TImagemLogo& imagem, const TExpandeLogoMarcaConfig& config)
{
    imagem.Dimensionar = config.Dimensionar;
    imagem.Esticar = config.Esticar;
    if (config.Altura >= 1 || config.Esquerda >= 1 || config.Topo >= 1 || config.Largura >= 1) {
        imagem.Topo = config.Topo;
        imagem.Esquerda = config.Esquerda;
        imagem.Altura = config.Altura;
        imagem.Largura = config.Largura;
    }
}

namespace {
thread_local quint64 t_medidasAjusteFonte = 0;
} // namespace

quint64 MedidasAjusteFonte()
{
    return t_medidasAjusteFonte;
}

void AjustarTamanhoFonte(TFonteRelatorio& fonte, const QString& texto, double largura, int minimo)
{
    if (minimo < 1) minimo = 1;
    int tamanho = int(fonte.Tamanho);
    // Por thread, como as métricas das fontes.
    struct TAjuste {
        TFonteRelatorio Fonte;
        QString Texto;
        double Largura;
        int Minimo, Tamanho;
    };
    thread_local std::vector<TAjuste> ajustes;
    for (const TAjuste& a : ajustes)
        if (MesmaFonte(a.Fonte, fonte) && a.Largura == largura && a.Minimo == minimo && a.Texto == texto) {
            fonte.Tamanho = a.Tamanho;
            return;
        }
    TFonteRelatorio f = fonte;
    f.Tamanho = tamanho;
    ++t_medidasAjusteFonte;
    while (tamanho > minimo && LarguraTextoPx(texto, f) > largura) {
        --tamanho;
        f.Tamanho = tamanho;
    }
    if (ajustes.size() >= 32) ajustes.erase(ajustes.begin());
    ajustes.push_back({fonte, texto, largura, minimo, tamanho});
    fonte.Tamanho = tamanho;
}

QString PreencherTexto(const QString& texto, int n)
{
    QString t = texto.left(n);
    const int marcas = int(t.count(QLatin1Char('|')));
    if (marcas == 0) return t + QString(std::max(0, n - int(t.size())), QLatin1Char(' '));
    t = t.trimmed();
    const int m = int(t.count(QLatin1Char('|')));
    if (m == 0) return t + QString(std::max(0, n - int(t.size())), QLatin1Char(' '));
    const int k = std::max(0, n - (int(t.size()) - m));
    const int base = k / m, resto = k % m;
    QString r;
    int marca = 0;
    for (const QChar c : t) {
        if (c != QLatin1Char('|')) {
            r += c;
            continue;
        }
        // as últimas "resto" marcas (da esquerda para a direita) levam um branco a mais
        const int brancos = base + (marca >= m - resto ? 1 : 0);
        r += QString(brancos, QLatin1Char(' '));
        ++marca;
    }
    return r;
}

namespace {
thread_local quint64 t_textosJustificadosMedidos = 0;

QString JustificarMedindo(const QString& texto, double largura, const TFonteRelatorio& fonte)
{
    const int inicio = int(texto.size()) + 1;
    // limite de segurança: uma largura impossível não prende a busca
    const int limite = inicio + 2000;
    // cada branco a mais só alarga o texto: o primeiro tamanho que alcança a
    // largura sai da busca, e fica o anterior a ele
    auto alcanca = [&](int k) { return LarguraTextoPx(PreencherTexto(texto, k), fonte) >= largura; };
    const double larguraInicio = LarguraTextoPx(PreencherTexto(texto, inicio), fonte);
    if (larguraInicio >= largura) return PreencherTexto(texto, inicio - 1);
    // A busca parte de onde os brancos que faltam, na largura do branco,
    // cobririam a largura pedida: o tamanho achado fica a um ou dois dali, e
    // bastam poucas medidas em volta.
    const double branco = MetricasFonteRelatorio(fonte).horizontalAdvance(QLatin1Char(' ')) / 600.0 * 96.0;
    const int palpite =
        std::clamp(inicio + (branco > 0 ? int((largura - larguraInicio) / branco) : 1), inicio + 1, limite - 1);
    int n;
    if (!alcanca(palpite)) {
        n = PrimeiroQueAlcanca(palpite + 1, limite, alcanca);
    } else {
        // o primeiro que alcança está entre o início (que não alcança) e o palpite
        int baixo = inicio, alto = palpite, passo = 1;
        while (alto - passo > baixo) {
            const int k = alto - passo;
            if (!alcanca(k)) {
                baixo = k;
                break;
            }
            alto = k;
            passo *= 2;
        }
        n = PrimeiroQueAlcanca(baixo + 1, alto, alcanca);
    }
    return PreencherTexto(texto, n - 1);
}
} // namespace

quint64 TextosJustificadosMedidos()
{
    return t_textosJustificadosMedidos;
}

QString JustificarTexto(const QString& texto, double largura, const TFonteRelatorio& fonte)
{
    // A legenda dos itens e as linhas dos produtos que se repetem são as
    // mesmas a cada DANFCe: o texto preenchido é guardado (por thread, como
    // as métricas das fontes).
    struct TJustificado {
        TFonteRelatorio Fonte;
        QString Texto;
        double Largura;
        QString Preenchido;
    };
    thread_local std::vector<TJustificado> guardados;
    for (const TJustificado& j : guardados)
        if (j.Largura == largura && MesmaFonte(j.Fonte, fonte) && j.Texto == texto)
            return j.Preenchido;
    ++t_textosJustificadosMedidos;
    QString preenchido = JustificarMedindo(texto, largura, fonte);
    if (guardados.size() >= 64) guardados.erase(guardados.begin());
    guardados.push_back({fonte, texto, largura, preenchido});
    return preenchido;
}

void Imprimir(const TRelatorioPreparado& relatorio, const TDoxDFeReport& config, const QString& tituloTrabalho)
{
    SaidaImpressao::TPedido pedido;
    pedido.Titulo = tituloTrabalho.isEmpty() ? relatorio.Titulo : tituloTrabalho;
    pedido.Impressora = config.Impressora();
    pedido.Visualizar = config.MostraPreview();
    pedido.Visualizador = VisualizadorImpressao;
    pedido.Imprime = [&config](const TRelatorioPreparado& r, QPrinter& impressora) {
        const bool dialogo = AjustarReport(impressora, config);
        if (dialogo && DialogoImpressao && !DialogoImpressao(impressora)) return;
        r.Imprime(impressora);
    };
    SaidaImpressao::Entrega(relatorio, pedido);
}

namespace {

// Texto da informação do PDF: UTF-16BE em hexadecimal, com a marca de ordem.
QByteArray TextoPdf(const QString& texto)
{
    QByteArray r("<FEFF");
    for (const QChar c : texto) r += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return r + '>';
}

// Acrescenta ao PDF uma atualização com o dicionário de informações (título,
// autor, criador e palavras-chave), que o escritor do Qt não escreve todo.
QByteArray ComInformacoes(QByteArray pdf, const TInformacoesPDF& info)
{
    const int posStart = int(pdf.lastIndexOf("startxref"));
    const int posTrailer = int(pdf.lastIndexOf("trailer"));
    if (posStart < 0 || posTrailer < 0) return pdf;
    const QByteArray trailer = pdf.mid(posTrailer, posStart - posTrailer);
    static const QRegularExpression reRoot(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression reSize(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression reNum(QStringLiteral("startxref\\s+(\\d+)"));
    const auto mRoot = reRoot.match(QString::fromLatin1(trailer));
    const auto mSize = reSize.match(QString::fromLatin1(trailer));
    const auto mPrev = reNum.match(QString::fromLatin1(pdf.mid(posStart)));
    if (!mRoot.hasMatch() || !mSize.hasMatch() || !mPrev.hasMatch()) return pdf;
    const int num = mSize.captured(1).toInt();
    // A atualização vai no fim do próprio texto, sem cópia do PDF.
    QByteArray& r = pdf;
    if (!r.endsWith('\n')) r += '\n';
    const qint64 posObj = r.size();
    r += QByteArray::number(num) + " 0 obj\n<<";
    if (!info.Titulo.isEmpty()) r += " /Title " + TextoPdf(info.Titulo);
    if (!info.Autor.isEmpty()) r += " /Author " + TextoPdf(info.Autor);
    if (!info.Criador.isEmpty()) r += " /Creator " + TextoPdf(info.Criador);
    if (!info.PalavrasChave.isEmpty()) r += " /Keywords " + TextoPdf(info.PalavrasChave);
    r += " /Producer " + TextoPdf(QStringLiteral("Balvex")) + " >>\nendobj\n";
    const qint64 posXref = r.size();
    r += "xref\n" + QByteArray::number(num) + " 1\n" + QByteArray::number(posObj).rightJustified(10, '0') +
         " 00000 n \n";
    r += "trailer\n<< /Size " + QByteArray::number(num + 1) + " /Root " + mRoot.captured(1).toLatin1() + " /Info " +
         QByteArray::number(num) + " 0 R /Prev " + mPrev.captured(1).toLatin1() + " >>\nstartxref\n" +
         QByteArray::number(posXref) + "\n%%EOF\n";
    return r;
}

QByteArray BytesPDF(const TRelatorioPreparado& relatorio, const TInformacoesPDF& info)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    relatorio.ExportaPDF(&buffer, info.Titulo);
    buffer.close();
    return ComInformacoes(std::exchange(buffer.buffer(), QByteArray()), info);
}

} // namespace

void GravarPDF(const TRelatorioPreparado& relatorio, const QString& arquivo, const TInformacoesPDF& info)
{
    const QByteArray dados = BytesPDF(relatorio, info);
    // o PDF leva os dados do cliente, como o XML: só o dono lê
    const QString erro = GravarArquivoPrivado(arquivo, dados);
    if (!erro.isEmpty())
        throw EDFeReport(QStringLiteral("Erro ao gerar PDF: ") + arquivo + QStringLiteral(" (") + erro +
                         QStringLiteral(")"));
}

void GravarPDF(const TRelatorioPreparado& relatorio, QIODevice* destino, const TInformacoesPDF& info)
{
    if (!destino) throw EDFeReport(QStringLiteral("AStream precisa estar definido"));
    const QByteArray dados = BytesPDF(relatorio, info);
    if (destino->write(dados) != dados.size())
        throw EDFeReport(QStringLiteral("Erro ao gerar PDF: ") + destino->errorString());
}

} // namespace TDFeReportFortes
