/*
 * Turns lines of marked-up text, images and drawer or cut requests into ESC/POS bytes, and
 * delivers bytes to a printer over TCP, a device or file path, or a CUPS queue. Traduz and the
 * Comando functions only build byte arrays; SaidaPara picks the output from the printer's name,
 * and its Envia sends them. The outputs report failures by throwing through Falha. The shared
 * state is the replaceable output factory, which takes precedence over the choice by name.
 */
#include "platform/ImpressoraTermica.h"

#include "platform/TextoTipografico.h"

#include <QFile>
#include <algorithm>
#include <QHash>
#include <QProcess>
#include <QTcpSocket>
#include <QUrl>

#include <stdexcept>

namespace ImpressoraTermica {

namespace {

// The message travels as UTF-8 inside the exception, so whoever catches it should read it back
// with QString::fromUtf8.
[[noreturn]] void Falha(const QString& texto)
{
    throw std::runtime_error(texto.toStdString());
}

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

// Bits do ESC ! (modo de impressão).
constexpr int ModoCondensado = 0x01;
constexpr int ModoNegrito = 0x08;
constexpr int ModoExpandido = 0x20;

// Maps UTF-16 units to CP850 bytes for accented letters and symbols only. ASCII is handled in
// ParaCP850 before this lookup, and a character absent from both is printed as "?".
const QHash<char16_t, unsigned char>& TabelaCP850()
{
    static const QHash<char16_t, unsigned char> t = {
        {u'Ç', 0x80}, {u'ü', 0x81}, {u'é', 0x82}, {u'â', 0x83}, {u'ä', 0x84}, {u'à', 0x85}, {u'å', 0x86},
        {u'ç', 0x87}, {u'ê', 0x88}, {u'ë', 0x89}, {u'è', 0x8A}, {u'ï', 0x8B}, {u'î', 0x8C}, {u'ì', 0x8D},
        {u'Ä', 0x8E}, {u'Å', 0x8F}, {u'É', 0x90}, {u'æ', 0x91}, {u'Æ', 0x92}, {u'ô', 0x93}, {u'ö', 0x94},
        {u'ò', 0x95}, {u'û', 0x96}, {u'ù', 0x97}, {u'ÿ', 0x98}, {u'Ö', 0x99}, {u'Ü', 0x9A}, {u'ø', 0x9B},
        {u'£', 0x9C}, {u'Ø', 0x9D}, {u'×', 0x9E}, {u'á', 0xA0}, {u'í', 0xA1}, {u'ó', 0xA2}, {u'ú', 0xA3},
        {u'ñ', 0xA4}, {u'Ñ', 0xA5}, {u'ª', 0xA6}, {u'º', 0xA7}, {u'¿', 0xA8}, {u'®', 0xA9}, {u'¬', 0xAA},
        {u'½', 0xAB}, {u'¼', 0xAC}, {u'¡', 0xAD}, {u'«', 0xAE}, {u'»', 0xAF}, {u'Á', 0xB5}, {u'Â', 0xB6},
        {u'À', 0xB7}, {u'©', 0xB8}, {u'ã', 0xC6}, {u'Ã', 0xC7}, {u'Ê', 0xD2}, {u'Ë', 0xD3}, {u'È', 0xD4},
        {u'Í', 0xD6}, {u'Î', 0xD7}, {u'Ï', 0xD8}, {u'Ì', 0xDE}, {u'Ó', 0xE0}, {u'ß', 0xE1}, {u'Ô', 0xE2},
        {u'Ò', 0xE3}, {u'õ', 0xE4}, {u'Õ', 0xE5}, {u'µ', 0xE6}, {u'Ú', 0xE9}, {u'Û', 0xEA}, {u'Ù', 0xEB},
        {u'ý', 0xEC}, {u'Ý', 0xED}, {u'°', 0xF8}, {u'§', 0xF5}, {u'¹', 0xFB}, {u'³', 0xFC}, {u'²', 0xFD},
    };
    return t;
}

// Estado do texto enquanto as marcas são lidas.
struct TEstado {
    // Mode bits last sent to the printer. It starts at 0 without sending anything, so text that
    // must not inherit an earlier job's mode should begin with the reset mark.
    int Modo = 0;
    QByteArray Saida;
    void MudaModo(int bit, bool liga)
    {
        // ESC ! replaces the whole mode byte, so the other active bits must be sent again with the
        // changed one. Bold sends 0x08, expanded on top of it sends 0x28, and ending bold sends
        // 0x20. A mark that changes nothing sends nothing.
        const int novo = liga ? (Modo | bit) : (Modo & ~bit);
        if (novo == Modo) return;
        Modo = novo;
        Saida.append(ESC).append('!').append(char(Modo));
    }
};

// Aplica a marca que começa em `texto` na posição i; devolve o tamanho dela
// (0 quando não é uma marca conhecida) e diz se a marca pede uma linha (texto).
int AplicaMarca(const QString& texto, qsizetype i, TEstado& e)
{
    struct TMarca {
        const char* Nome;
        std::function<void(TEstado&)> Acao;
    };
    // The reset mark also clears Modo, because ESC @ returns the printer to its defaults; it then
    // selects the character table again, which that reset undoes. Each name has its only ">" at
    // the end, so none is a prefix of another and the order of the entries doesn't matter.
    static const TMarca marcas[] = {
        {"</zera>", [](TEstado& s) { s.Modo = 0; s.Saida.append(ESC).append('@').append(ESC).append('t').append(char(2)); }},
        {"</corte_total>", [](TEstado& s) { s.Saida.append(GS).append('V').append(char(0)); }},
        {"</corte_parcial>", [](TEstado& s) { s.Saida.append(GS).append('V').append(char(1)); }},
        {"</pular_linhas>", [](TEstado& s) { s.Saida.append('\n'); }},
        {"</ce>", [](TEstado& s) { s.Saida.append(ESC).append('a').append(char(1)); }},
        {"</ae>", [](TEstado& s) { s.Saida.append(ESC).append('a').append(char(0)); }},
        {"</ad>", [](TEstado& s) { s.Saida.append(ESC).append('a').append(char(2)); }},
        {"<e>", [](TEstado& s) { s.MudaModo(ModoExpandido, true); }},
        {"</e>", [](TEstado& s) { s.MudaModo(ModoExpandido, false); }},
        {"<n>", [](TEstado& s) { s.MudaModo(ModoNegrito, true); }},
        {"</n>", [](TEstado& s) { s.MudaModo(ModoNegrito, false); }},
        {"<c>", [](TEstado& s) { s.MudaModo(ModoCondensado, true); }},
        {"</c>", [](TEstado& s) { s.MudaModo(ModoCondensado, false); }},
    };
    for (const TMarca& m : marcas) {
        const QLatin1StringView nome(m.Nome);
        if (texto.mid(i, nome.size()).compare(nome, Qt::CaseInsensitive) == 0) {
            m.Acao(e);
            return int(nome.size());
        }
    }
    return 0;
}

class TSaidaRede final : public ISaida {
public:
    TSaidaRede(QString host, quint16 porta) : m_host(std::move(host)), m_porta(porta) {}
    void Ativa() override
    {
        m_socket.connectToHost(m_host, m_porta);
        if (!m_socket.waitForConnected(5000))
            Falha(QStringLiteral("Sem conexão com %1:%2 (%3)").arg(m_host).arg(m_porta).arg(m_socket.errorString()));
    }
    void Envia(const QByteArray& bytes) override
    {
        // Connects on demand, so Ativa beforehand is optional, and a second Envia on the same
        // object opens a new connection after the disconnect below.
        if (m_socket.state() != QAbstractSocket::ConnectedState) Ativa();
        m_socket.write(bytes);
        // The wait also returns false when nothing is left to write, so it counts as a failure
        // only if bytes are still pending.
        if (!m_socket.waitForBytesWritten(10000) && m_socket.bytesToWrite() > 0)
            Falha(QStringLiteral("Falha ao enviar para %1:%2 (%3)").arg(m_host).arg(m_porta).arg(m_socket.errorString()));
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState) m_socket.waitForDisconnected(3000);
    }

private:
    QString m_host;
    quint16 m_porta;
    QTcpSocket m_socket;
};

class TSaidaArquivo final : public ISaida {
public:
    explicit TSaidaArquivo(QString caminho) : m_arquivo(std::move(caminho)) {}
    void Ativa() override
    {
        // Opens once and stays open until the object is destroyed. Append keeps what a regular
        // file already holds, and Unbuffered hands the bytes to the system without holding them in
        // QFile.
        if (!m_arquivo.isOpen() && !m_arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            Falha(QStringLiteral("Não foi possível abrir %1 (%2)").arg(m_arquivo.fileName(), m_arquivo.errorString()));
    }
    void Envia(const QByteArray& bytes) override
    {
        Ativa();
        if (m_arquivo.write(bytes) != bytes.size())
            Falha(QStringLiteral("Falha ao escrever em %1 (%2)").arg(m_arquivo.fileName(), m_arquivo.errorString()));
        m_arquivo.flush();
    }

private:
    QFile m_arquivo;
};

// Fila do CUPS: os bytes vão pela entrada padrão do "lp" em modo bruto. O
// nome da fila vai como argumento do processo, nunca por um shell.
class TSaidaFila final : public ISaida {
public:
    explicit TSaidaFila(QString fila) : m_fila(std::move(fila)) {}
    void Ativa() override
    {
        // Only checks that the queue exists, by the exit code of lpstat; no job is opened, and
        // Envia does not depend on this call.
        QProcess p;
        p.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), m_fila});
        if (!p.waitForStarted(3000)) Falha(QStringLiteral("O sistema de impressão (CUPS) não está instalado."));
        p.waitForFinished(5000);
        if (p.exitCode() != 0)
            Falha(QStringLiteral("Fila de impressão não encontrada: %1").arg(m_fila));
    }
    void Envia(const QByteArray& bytes) override
    {
        QProcess p;
        p.start(QStringLiteral("lp"), {QStringLiteral("-d"), m_fila, QStringLiteral("-o"), QStringLiteral("raw"),
                                       QStringLiteral("-s")});
        if (!p.waitForStarted(3000)) Falha(QStringLiteral("O sistema de impressão (CUPS) não está instalado."));
        p.write(bytes);
        // Closing the input tells lp that the data has ended; without it, lp would keep waiting
        // for more bytes and the job would not be submitted.
        p.closeWriteChannel();
        p.waitForFinished(15000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            Falha(QStringLiteral("Falha ao imprimir na fila %1: %2")
                            .arg(m_fila, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    }

private:
    QString m_fila;
};

TFabricaSaida& Fabrica()
{
    static TFabricaSaida f;
    return f;
}

} // namespace

QByteArray ParaCP850(const QString& texto)
{
    QByteArray r;
    r.reserve(texto.size());
    const auto& t = TabelaCP850();
    // Typographic characters are replaced before the lookup, so that those with a simple
    // equivalent don't end up as "?".
    const QString simples = TrocarTipograficos(texto);
    // Goes unit by unit: a tab becomes one space and other control characters, line breaks
    // included, are dropped, so text can't inject printer commands or extra lines. A character
    // stored as a surrogate pair gives two "?".
    for (QChar c : simples) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            r.append(char(u));
        else if (auto it = t.find(u); it != t.end())
            r.append(char(it.value()));
        else if (u == u'\t')
            r.append(' ');
        else if (u >= 0x20)
            r.append('?');
    }
    return r;
}

QByteArray Traduz(const QStringList& linhas)
{
    TEstado e;
    for (const QString& linha : linhas) {
        bool temTexto = false;
        QString pedaco;
        // Converts and emits the text gathered so far. It runs before a mark is tried, so the
        // mark's command bytes come after the text that precedes it: "A<n>B" gives A, the bold
        // command, then B.
        auto despeja = [&]() {
            if (pedaco.isEmpty()) return;
            e.Saida.append(ParaCP850(pedaco));
            temTexto = true;
            pedaco.clear();
        };
        bool soMarcas = !linha.isEmpty();
        for (qsizetype i = 0; i < linha.size();) {
            if (linha[i] == QLatin1Char('<')) {
                despeja();
                const int n = AplicaMarca(linha, i, e);
                if (n > 0) {
                    i += n;
                    continue;
                }
            }
            // A "<" that opens no known mark falls through to here and is printed as ordinary
            // text.
            pedaco += linha[i];
            ++i;
        }
        despeja();
        if (temTexto) soMarcas = false;
        // Linha vazia imprime uma linha em branco; linha só de marcas, não.
        if (!soMarcas) e.Saida.append('\n');
    }
    return e.Saida;
}

QByteArray ComandoGaveta()
{
    QByteArray r;
    // ESC p sends a pulse to the drawer connector: the first value selects the pin, the other two
    // set the on and off times.
    r.append(ESC).append('p').append(char(0)).append(char(25)).append(char(250));
    return r;
}

QByteArray ComandoImagem(const QImage& imagem)
{
    QByteArray r;
    // Resets the printer before the image, which also discards any mode or alignment set earlier.
    // A null or empty image yields just this reset.
    r.append(ESC).append('@');
    if (imagem.isNull() || imagem.width() <= 0 || imagem.height() <= 0) return r;
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    // Eight pixels per byte, rounded up: 384 pixels take 48 bytes and 385 take 49.
    const int bytesLinha = (cinza.width() + 7) / 8;
    constexpr int Faixa = 128;
    // Sends the image in bands of at most 128 rows, each a complete raster command with its own
    // header. A height of 300 gives bands of 128, 128 and 44. Width in bytes and rows go low byte
    // first.
    for (int topo = 0; topo < cinza.height(); topo += Faixa) {
        const int linhas = std::min(Faixa, cinza.height() - topo);
        r.append(GS).append('v').append('0').append(char(0));
        r.append(char(bytesLinha & 0xFF)).append(char((bytesLinha >> 8) & 0xFF));
        r.append(char(linhas & 0xFF)).append(char((linhas >> 8) & 0xFF));
        for (int y = topo; y < topo + linhas; ++y) {
            const uchar* linha = cinza.constScanLine(y);
            for (int b = 0; b < bytesLinha; ++b) {
                uchar byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = b * 8 + bit;
                    // Gray below 128 prints as a black dot, with the leftmost pixel in the highest
                    // bit. Positions past the image width, in the last byte of a row, stay white.
                    if (x < cinza.width() && linha[x] < 128) byte |= uchar(0x80 >> bit);
                }
                r.append(char(byte));
            }
        }
    }
    return r;
}

QByteArray ComandoCorte(int linhasAntes)
{
    QByteArray r;
    // The feed moves the last printed lines past the cutter; zero or a negative count cuts at
    // once.
    for (int i = 0; i < linhasAntes; ++i) r.append('\n');
    r.append(GS).append('V').append(char(0));
    return r;
}

std::unique_ptr<ISaida> SaidaPara(const QString& impressora)
{
    if (Fabrica()) return Fabrica()(impressora);
    const QString nome = impressora.trimmed();
    if (nome.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        const QUrl url(nome);
        return std::make_unique<TSaidaRede>(url.host(), quint16(url.port(9100)));
    }
    if (nome.startsWith(QLatin1Char('/'))) return std::make_unique<TSaidaArquivo>(nome);
    return std::make_unique<TSaidaFila>(nome);
}

void DefineFabricaSaida(TFabricaSaida fabrica)
{
    // An empty factory restores the choice by name.
    Fabrica() = std::move(fabrica);
}

QStringList ImpressorasInstaladas()
{
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    // Unlike the outputs, this doesn't throw when lpstat can't be started: the list simply comes
    // back empty.
    if (!p.waitForStarted(3000)) return {};
    p.waitForFinished(5000);
    QStringList r;
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty()) r << QString::fromLocal8Bit(l.trimmed());
    return r;
}

} // namespace ImpressoraTermica
