// Objeto de ferramentas: construtor, arquivos zip, SHA-1, codificação das
// senhas guardadas e a senha do suporte.
#include "data/QuorTools.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "platform/ArquivosFirebird.h"
#include "data/QuorConfigPapel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <openssl/evp.h>
#include <zip.h>

#include <memory>

namespace {

const QString ClasseQuor = QStringLiteral("TQuor");

// Does not return, so callers can write "if (!za) Falha(...)" and use the pointer on the next line
// with no else branch. Callers pass their own __LINE__, so the message points at the step that
// failed and not at this helper.
[[noreturn]] void Falha(const QString& metodo, int linha, const QString& frase, const QString& erro)
{
    throw EQuor(Local(ClasseQuor, metodo, linha) + QuebraMensagem + frase + QuebraMensagem +
                QStringLiteral("Erro: ") + erro);
}

// Serves the case where zip_open failed and there is no zip_t to ask, only a numeric code. The
// text is copied into a QString before zip_error_fini, because libzip may keep the message inside
// the error object that this call releases.
QString TextoErroZip(int codigo)
{
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    const QString texto = QString::fromLocal8Bit(zip_error_strerror(&erro));
    zip_error_fini(&erro);
    return texto;
}

QString TextoErroZip(zip_t* za)
{
    return QString::fromLocal8Bit(zip_strerror(za));
}

// ---------------------------------------------------------------------------
// Ponte entre os eventos do zip e o progresso: título, arquivo atual e o
// último percentual. Sem interface de progresso, não relata nada.
class TQuorZipBridge {
public:
    TQuorZipBridge(std::shared_ptr<IQuorProgresso> progresso, QString titulo)
        : m_progresso(std::move(progresso)), m_titulo(std::move(titulo)) {}

    void IniciaEntrada(const QString& nomeEntrada)
    {
        m_arquivo = QFileInfo(nomeEntrada).fileName();
        Relata();
    }

    // Keeps the fraction in m_percentual, while Relata sends the truncated integer: 99.9 is
    // reported as 99. Descompacta reads the stored value back through Percentual to skip reports
    // that would not change the whole number.
    void Progresso(double percentual)
    {
        m_percentual = percentual;
        Relata();
    }

    double Percentual() const { return m_percentual; }

private:
    void Relata()
    {
        if (m_progresso) m_progresso->Atualiza(100, int(m_percentual), m_titulo, m_arquivo);
    }

    std::shared_ptr<IQuorProgresso> m_progresso;
    QString m_titulo;
    QString m_arquivo;
    double m_percentual = 0;
};

// zip_discard drops the handle without writing anything. When Compacta throws before zip_close,
// the pending entries are therefore abandoned and their sources are freed along with the archive.
struct TFechaZip {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using TZip = std::unique_ptr<zip_t, TFechaZip>;

// ---------------------------------------------------------------------------
// Fonte de dados do libzip lendo um arquivo do disco; avisa a ponte quando a
// entrada começa a ser gravada.
struct TFonteArquivo {
    QFile arquivo;
    QString nomeEntrada;
    TQuorZipBridge* ponte = nullptr;
    zip_uint64_t tamanho = 0;
    time_t modificado = 0;
    zip_error_t erro;
};

// libzip drives this callback with one command at a time. A negative return signals failure, and
// libzip then asks for the details with ZIP_SOURCE_ERROR, which is why each failing branch fills
// f->erro first.
zip_int64_t LeFonteArquivo(void* estado, void* dados, zip_uint64_t tamanho, zip_source_cmd_t comando)
{
    auto* f = static_cast<TFonteArquivo*>(estado);
    switch (comando) {
    case ZIP_SOURCE_OPEN:
        if (!f->arquivo.open(QIODevice::ReadOnly)) {
            zip_error_set(&f->erro, ZIP_ER_OPEN, 0);
            return -1;
        }
        // libzip reads the sources during zip_close, not when the entry is added, so the file name
        // changes in the progress display as each file is really being compressed.
        if (f->ponte) f->ponte->IniciaEntrada(f->nomeEntrada);
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 lidos = f->arquivo.read(static_cast<char*>(dados), qint64(tamanho));
        if (lidos < 0) {
            zip_error_set(&f->erro, ZIP_ER_READ, 0);
            return -1;
        }
        // Zero bytes means end of file, which is also how libzip recognises the end of the source.
        return lidos;
    }
    case ZIP_SOURCE_CLOSE:
        f->arquivo.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, dados, tamanho, &f->erro);
        if (!st) return -1;
        zip_stat_init(st);
        st->size = f->tamanho;
        st->mtime = f->modificado;
        // libzip takes into account only the fields flagged in valid, so size and mtime would be
        // ignored without these bits. Both were captured in Compacta before the file was opened.
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&f->erro, dados, tamanho);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&f->erro);
        delete f;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // ZIP_SOURCE_SEEK is left out of the bitmap, so libzip treats the source as a plain
        // sequential stream. A command added to the switch must be listed here too, and -1 ends
        // the variable argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&f->erro, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

void ProgressoZip(zip_t*, double fracao, void* ponte)
{
    static_cast<TQuorZipBridge*>(ponte)->Progresso(fracao * 100.0);
}

// ---------------------------------------------------------------------------
// Entradas com o mesmo nome: o libzip não aceita dois nomes iguais, então a
// repetida entra com um nome provisório do mesmo tamanho em bytes, trocado no
// arquivo pronto pelo nome verdadeiro (os nomes não entram no CRC).

QByteArray NomeProvisorio(const QByteArray& nome, const QSet<QByteArray>& usados)
{
    static const char digitos[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    const int base = int(sizeof(digitos)) - 1;
    for (quint64 k = 0;; ++k) {
        QByteArray candidato(nome.size(), '_');
        quint64 n = k;
        for (int i = int(candidato.size()) - 1; i >= 0 && n > 0; --i) {
            candidato[i] = digitos[n % quint64(base)];
            n /= quint64(base);
        }
        if (n > 0) return QByteArray(); // acabaram as combinações deste tamanho
        if (!usados.contains(candidato)) return candidato;
    }
}

// Reads a little-endian value, the byte order of the zip format: bytes 50 4B give 0x4B50. The
// quint8 casts stop a char above 0x7F from being sign-extended into the high bits. There is no
// bounds check, so callers must make sure p + 1 is inside the array.
quint16 Le16(const QByteArray& b, qint64 p)
{
    return quint16(quint8(b[p])) | quint16(quint8(b[p + 1])) << 8;
}

quint32 Le32(const QByteArray& b, qint64 p)
{
    return quint32(Le16(b, p)) | quint32(Le16(b, p + 2)) << 16;
}

quint64 Le64(const QByteArray& b, qint64 p)
{
    return quint64(Le32(b, p)) | quint64(Le32(b, p + 4)) << 32;
}

void Grava16(QByteArray& b, qint64 p, quint16 v)
{
    b[p] = char(v & 0xFF);
    b[p + 1] = char(v >> 8);
}

bool SoAscii(const QByteArray& b)
{
    for (char c : b) {
        if (quint8(c) >= 0x80) return false;
    }
    return true;
}

// Troca os nomes provisórios pelos verdadeiros no diretório central e nos
// cabeçalhos locais. Devolve uma descrição do erro, ou vazio.
QString TrocaNomesProvisorios(const QString& caminho, const QHash<QByteArray, QByteArray>& trocas)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadWrite)) return f.errorString();
    const qint64 tamanho = f.size();
    // The end record has 22 fixed bytes plus a comment of up to 65535, so it must start within
    // this tail. The search below runs backwards from the last position where 22 bytes still fit;
    // a file shorter than that never enters the loop.
    const qint64 cauda = qMin<qint64>(tamanho, 22 + 65535);
    f.seek(tamanho - cauda);
    const QByteArray fim = f.read(cauda);
    qint64 eocd = -1;
    for (qint64 i = fim.size() - 22; i >= 0; --i) {
        if (Le32(fim, i) == 0x06054b50) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) return QStringLiteral("fim do diretório central não encontrado");
    quint64 tamanhoCD = Le32(fim, eocd + 12);
    quint64 inicioCD = Le32(fim, eocd + 16);
    // Values with all bits set mean that the real number did not fit in the 16 or 32-bit field and
    // is held in the ZIP64 record instead.
    if (Le16(fim, eocd + 10) == 0xFFFF || tamanhoCD == 0xFFFFFFFF || inicioCD == 0xFFFFFFFF) {
        // ZIP64: localizador logo antes do fim do diretório central.
        if (eocd < 20 || Le32(fim, eocd - 20) != 0x07064b50) return QStringLiteral("ZIP64 sem localizador");
        // The locator is 20 bytes long and holds, at its byte 8, the absolute position of the
        // ZIP64 end record. The 56 bytes read there are that record's fixed part, with the 64-bit
        // directory size at 40 and its start at 48.
        f.seek(qint64(Le64(fim, eocd - 20 + 8)));
        const QByteArray z64 = f.read(56);
        if (z64.size() < 56 || Le32(z64, 0) != 0x06064b50) return QStringLiteral("ZIP64 inválido");
        tamanhoCD = Le64(z64, 40);
        inicioCD = Le64(z64, 48);
    }
    f.seek(qint64(inicioCD));
    QByteArray cd = f.read(qint64(tamanhoCD));
    if (quint64(cd.size()) != tamanhoCD) return QStringLiteral("diretório central incompleto");

    struct TLocal {
        quint64 deslocamento;
        QByteArray provisorio;
        QByteArray verdadeiro;
    };
    QList<TLocal> locais;
    qint64 p = 0;
    // Each central entry is 46 fixed bytes followed by name, extra field and comment, whose
    // lengths sit at 28, 30 and 32. The walk stops at the first position without the entry
    // signature, which is normally the end of the directory.
    while (p + 46 <= cd.size() && Le32(cd, p) == 0x02014b50) {
        const int tamNome = Le16(cd, p + 28);
        const int tamExtra = Le16(cd, p + 30);
        const int tamComentario = Le16(cd, p + 32);
        if (p + 46 + tamNome + tamExtra + tamComentario > cd.size()) return QStringLiteral("entrada truncada");
        const QByteArray nome = cd.mid(p + 46, tamNome);
        const auto troca = trocas.constFind(nome);
        if (troca != trocas.constEnd()) {
            quint64 local = Le32(cd, p + 42);
            // The offset is looked up only for entries being renamed, since it is needed just to
            // find their local header.
            if (local == 0xFFFFFFFF) {
                // Deslocamento no campo extra ZIP64 (0x0001).
                qint64 e = p + 46 + tamNome;
                const qint64 fimExtra = e + tamExtra;
                while (e + 4 <= fimExtra) {
                    const quint16 id = Le16(cd, e);
                    const quint16 tam = Le16(cd, e + 2);
                    if (id == 0x0001) {
                        qint64 campo = e + 4;
                        // The ZIP64 extra block stores 64-bit values only for the fields that are
                        // saturated in the fixed part, in the order uncompressed size, compressed
                        // size, offset. Each saturated size therefore pushes the offset 8 bytes
                        // further: with both saturated it starts at e + 20, with neither at e + 4.
                        if (Le32(cd, p + 24) == 0xFFFFFFFF) campo += 8;
                        if (Le32(cd, p + 20) == 0xFFFFFFFF) campo += 8;
                        local = Le64(cd, campo);
                        break;
                    }
                    e += 4 + tam;
                }
            }
            cd.replace(p + 46, tamNome, troca.value());
            // Bit 0x0800 marks the name as UTF-8. Provisional names are pure ASCII, so the archive
            // may have been written without it; an accented real name would then be read in
            // another code page. The same bit is set in the local header, where the flags are at
            // byte 6 instead of 8.
            if (!SoAscii(troca.value())) Grava16(cd, p + 8, Le16(cd, p + 8) | 0x0800);
            locais << TLocal{local, nome, troca.value()};
        }
        p += 46 + tamNome + tamExtra + tamComentario;
    }
    for (const TLocal& l : locais) {
        f.seek(qint64(l.deslocamento));
        QByteArray cab = f.read(30);
        if (cab.size() < 30 || Le32(cab, 0) != 0x04034b50) return QStringLiteral("cabeçalho local inválido");
        const QByteArray nome = f.read(Le16(cab, 26));
        // Nothing is written over a local header unless it carries the expected provisional name,
        // which guards against a wrong offset overwriting file data.
        if (nome != l.provisorio) return QStringLiteral("cabeçalho local com outro nome");
        if (!SoAscii(l.verdadeiro)) Grava16(cab, 6, Le16(cab, 6) | 0x0800);
        // The reads above moved the position past the name, so it goes back to rewrite header and
        // name in one run. The compressed data after them stays untouched.
        f.seek(qint64(l.deslocamento));
        if (f.write(cab) != cab.size() || f.write(l.verdadeiro) != l.verdadeiro.size()) return f.errorString();
    }
    f.seek(qint64(inicioCD));
    if (f.write(cd) != cd.size()) return f.errorString();
    return QString();
}

// Caminho relativo seguro de uma entrada (barras normalizadas, sem subir
// acima da pasta de destino; "." é a própria pasta); vazio quando o nome não
// é aceitável.
QString CaminhoEntrada(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n[1] == QLatin1Char(':'))) return QString();
    const QString limpo = QDir::cleanPath(n);
    if (limpo == QLatin1String(".")) return limpo; // a própria pasta: nada a gravar
    if (limpo.isEmpty() || limpo == QLatin1String("..") ||
        limpo.startsWith(QLatin1String("../")) || limpo.startsWith(QLatin1Char('/'))) {
        return QString();
    }
    return limpo;
}

// ---------------------------------------------------------------------------
// Codificação

QString Apara(const QString& texto)
{
    int ini = 0;
    int fim = texto.size();
    while (ini < fim && texto[ini].unicode() < 33) ++ini;
    while (fim > ini && texto[fim - 1].unicode() < 33) --fim;
    return texto.mid(ini, fim - ini);
}

// The key is looked up on every call and not cached here. With no configuration object available
// the built-in table applies, so text encoded under one key and read under the other will not give
// the original back.
TChaveCodificacao ChaveAtual()
{
    const std::shared_ptr<IConfigSeguranca> config = PapelDoConfig<IConfigSeguranca>();
    return config ? config->GetChaveCodificacao() : TChaveCodificacao::Padrao();
}

QString HexMinusculo(const unsigned char* dados, unsigned int tamanho)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(dados), int(tamanho)).toHex());
}

struct TLiberaContexto {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

} // namespace

// Senha padrão do suporte: o programa guarda só o resumo salgado (PBKDF2),
// nunca a senha; cada instalação troca pela sua em "Senha Suporte" (o
// primeiro uso pede a troca).
QString SenhaSuportePadrao()
{
    return QStringLiteral("PBKDF2-SHA256$100000$8dUYAam/XLyV5UtA5sCeZQ==$0QOKSxDJDGVE4bOtxOKB3cWm/WNWZ6xsGec2qD6Ln5o=");
}

// ---------------------------------------------------------------------------

TChaveCodificacao TChaveCodificacao::Padrao()
{
    TChaveCodificacao c;
    c.Multiplicador = {12, 7, 11, 5, 5, 13, 15, 14, 11, 15, 15, 7, 9, 12, 15, 10,
                       11, 12, 6, 8, 12, 11, 6, 5, 15, 14, 10, 9, 6, 15, 14, 13};
    c.Soma = {926, 2213, 667, 2343, 2520, 369, 68, 422, 1072, 169, 120, 1364, 1519, 896, 253, 1277,
              805, 983, 886, 1546, 685, 1115, 2205, 644, 230, 486, 801, 1171, 1577, 221, 262, 262};
    return c;
}

// Expects all multipliers first and then all addends, separated by commas, in the order ParaTexto
// writes them. Spaces around a number are tolerated; a wrong count, an empty item or a non-number
// gives nullopt.
std::optional<TChaveCodificacao> TChaveCodificacao::DeTexto(const QString& texto)
{
    const QStringList partes = texto.split(QLatin1Char(','));
    if (partes.size() != 2 * Posicoes) return std::nullopt;
    TChaveCodificacao c;
    for (int i = 0; i < 2 * Posicoes; ++i) {
        bool ok = false;
        const int v = partes[i].trimmed().toInt(&ok, 10);
        if (!ok) return std::nullopt;
        if (i < Posicoes) c.Multiplicador[size_t(i)] = v;
        else c.Soma[size_t(i - Posicoes)] = v;
    }
    for (int i = 0; i < Posicoes; ++i) {
        const int m = c.Multiplicador[size_t(i)];
        const int s = c.Soma[size_t(i)];
        // The largest byte must still encode to three hexadecimal digits, because the decoder cuts
        // the text in fixed groups of three. With m = 15, s = 270 passes (3825 + 270 = 4095) and
        // 271 is refused. A multiplier below 1 is refused because decoding divides by it.
        if (m < 1 || s < 0 || 255 * m + s > 0xFFF) return std::nullopt;
    }
    return c;
}

QString TChaveCodificacao::ParaTexto() const
{
    QStringList partes;
    for (int m : Multiplicador) partes << QString::number(m);
    for (int s : Soma) partes << QString::number(s);
    return partes.join(QLatin1Char(','));
}

// Each UTF-8 byte becomes byte * multiplier + addend, written as three uppercase hexadecimal
// digits, with the key restarting after Posicoes bytes. With the default table, "A" (65) in first
// place gives 65 * 12 + 926 = 1706, stored as "6AA". The text is trimmed first, so outer blanks do
// not survive a round trip, and empty text gives empty text.
QString CodificaComChave(const QString& texto, const TChaveCodificacao& chave)
{
    const QByteArray bytes = Apara(texto).toUtf8();
    QString saida;
    saida.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        const size_t k = size_t(i % TChaveCodificacao::Posicoes);
        const int v = int(quint8(bytes[i])) * chave.Multiplicador[k] + chave.Soma[k];
        saida += QStringLiteral("%1").arg(v, 3, 16, QLatin1Char('0')).toUpper();
    }
    return saida;
}

// Reverses CodificaComChave group by group: "6AA" is 1706, and (1706 - 926) / 12 gives 65 again.
// One or two characters left after the last full group are not read.
QString DecodificaComChave(const QString& texto, const TChaveCodificacao& chave)
{
    const QString t = Apara(texto);
    const int grupos = int(t.size() / 3);
    QByteArray bytes;
    bytes.reserve(grupos);
    for (int g = 0; g < grupos; ++g) {
        bool ok = false;
        const int v = t.mid(g * 3, 3).toInt(&ok, 16);
        const size_t k = size_t(g % TChaveCodificacao::Posicoes);
        const int b = ok ? (v - chave.Soma[k]) / chave.Multiplicador[k] : -1;
        // The test against the addend is needed because integer division rounds towards zero: in
        // first place 920 would give -6 / 12 = 0 and pass as a zero byte. The upper test catches
        // the other end, where "FFF" would give 264.
        if (!ok || v < chave.Soma[k] || b > 255) {
            throw EQuor(Local(ClasseQuor, QStringLiteral("Decodifica"), __LINE__) + QuebraMensagem +
                        QStringLiteral("Erro ao decodificar: o valor guardado não é um código válido!"));
        }
        bytes.append(char(b));
    }
    return QString::fromUtf8(bytes);
}

// ---------------------------------------------------------------------------

void TQuor::Descompacta(const QString& arquivo, const QString& pastaDestino,
                        std::shared_ptr<IQuorProgresso> progresso)
{
    const QString metodo = QStringLiteral("Descompacta");
    const QString frase = QStringLiteral("Erro ao descompactar o arquivo ") + QFileInfo(arquivo).fileName() +
                          QStringLiteral("!");
    TQuorZipBridge ponte(std::move(progresso),
                         QStringLiteral("Descompactando ") + QFileInfo(arquivo).fileName() + QStringLiteral("..."));

    int codigo = 0;
    TZip za(zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &codigo));
    if (!za) Falha(metodo, __LINE__, frase, TextoErroZip(codigo));

    struct TEntrada {
        zip_uint64_t indice;
        QString relativo;
        bool pasta;
        zip_uint64_t tamanho;
    };
    QList<TEntrada> entradas;
    zip_uint64_t total = 0;
    const zip_int64_t quantidade = zip_get_num_entries(za.get(), 0);
    // Primeiro confere todos os nomes: nada é gravado de um arquivo com uma
    // entrada que sairia da pasta de destino.
    for (zip_int64_t i = 0; i < quantidade; ++i) {
        const char* nome = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!nome) Falha(metodo, __LINE__, frase, TextoErroZip(za.get()));
        const QString original = QString::fromUtf8(nome);
        const QString relativo = CaminhoEntrada(original);
        if (relativo.isEmpty()) {
            Falha(metodo, __LINE__, frase,
                  QStringLiteral("a entrada \"") + original + QStringLiteral("\" tem um caminho inválido."));
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) < 0) Falha(metodo, __LINE__, frase, TextoErroZip(za.get()));
        // The folder test looks at the original name because CaminhoEntrada has already removed
        // the trailing slash from relativo.
        const bool pasta = relativo == QLatin1String(".") || original.endsWith(QLatin1Char('/')) ||
                           original.endsWith(QLatin1Char('\\'));
        // An entry with no known size counts as zero in the total, which affects only the
        // percentage, since the copy loop reads until the data ends.
        const zip_uint64_t tamanho = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        entradas << TEntrada{zip_uint64_t(i), relativo, pasta, tamanho};
        total += tamanho;
    }

    const QDir destino(pastaDestino);
    if (!QDir().mkpath(pastaDestino)) {
        Falha(metodo, __LINE__, frase, QStringLiteral("não foi possível criar a pasta ") + pastaDestino);
    }

    zip_uint64_t feito = 0;
    QByteArray bloco(65536, Qt::Uninitialized);
    for (const TEntrada& e : entradas) {
        const QString caminho = destino.filePath(e.relativo);
        if (e.pasta) {
            if (!QDir().mkpath(caminho)) {
                Falha(metodo, __LINE__, frase, QStringLiteral("não foi possível criar a pasta ") + caminho);
            }
            continue;
        }
        // An archive may list "a/b.txt" without any entry for "a/", so the parent folder is
        // created for every file.
        if (!QDir().mkpath(QFileInfo(caminho).path())) {
            Falha(metodo, __LINE__, frase,
                  QStringLiteral("não foi possível criar a pasta ") + QFileInfo(caminho).path());
        }
        ponte.IniciaEntrada(e.relativo);

        zip_file_t* zf = zip_fopen_index(za.get(), e.indice, 0);
        if (!zf) Falha(metodo, __LINE__, frase, TextoErroZip(za.get()));
        // Closes the entry on every way out of the iteration, including the exceptions thrown by
        // Falha, and before the archive itself is discarded.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entrada(zf, zip_fclose);

        QFile saida(caminho);
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Falha(metodo, __LINE__, frase, caminho + QStringLiteral(": ") + saida.errorString());
        }
        for (;;) {
            const zip_int64_t lidos = zip_fread(zf, bloco.data(), zip_uint64_t(bloco.size()));
            if (lidos < 0) Falha(metodo, __LINE__, frase, QString::fromLocal8Bit(zip_file_strerror(zf)));
            if (lidos == 0) break;
            if (saida.write(bloco.constData(), lidos) != lidos) {
                Falha(metodo, __LINE__, frase, caminho + QStringLiteral(": ") + saida.errorString());
            }
            feito += zip_uint64_t(lidos);
            // With a total of 200000 bytes, the first full block of 65536 gives 32. The bridge is
            // called only when the whole number changes, so small blocks of a large archive do not
            // flood the progress display.
            const int percentual = total > 0 ? int(double(feito) * 100.0 / double(total)) : 100;
            if (percentual != int(ponte.Percentual())) ponte.Progresso(percentual);
        }
        // QFile buffers writes, so a full disk may show up only here. The destructor would flush
        // too, but could not report the error.
        if (!saida.flush()) Falha(metodo, __LINE__, frase, caminho + QStringLiteral(": ") + saida.errorString());
    }
    // Covers archives holding only folders or empty files, where the copy loop never reports
    // anything.
    if (int(ponte.Percentual()) != 100) ponte.Progresso(100);
}

// Returns false when the list is empty or none of its paths is an existing regular file; other
// failures throw. Entries are stored by file name alone, without folders, which is how two
// different paths can end up with the same entry name.
bool TQuor::Compacta(const QStringList& arquivos, const QString& arquivo,
                     std::shared_ptr<IQuorProgresso> progresso)
{
    if (arquivos.isEmpty()) return false;
    const QString metodo = QStringLiteral("Compacta");
    const QString frase = QStringLiteral("Erro ao compactar o arquivo ") + QFileInfo(arquivo).fileName() +
                          QStringLiteral("!");

    if (QFileInfo::exists(arquivo) && !QFile::remove(arquivo)) {
        Falha(metodo, __LINE__, frase, QStringLiteral("não foi possível apagar o arquivo anterior."));
    }
    TQuorZipBridge ponte(std::move(progresso), QStringLiteral("Compactando..."));

    struct TItem {
        QFileInfo info;
        QByteArray nome;
    };
    QList<TItem> itens;
    QSet<QByteArray> usados;
    for (const QString& caminho : arquivos) {
        const QFileInfo fi(caminho);
        if (!fi.exists() || !fi.isFile()) continue; // arquivos que faltam ficam de fora
        itens << TItem{fi, fi.fileName().toUtf8()};
        // All real names are collected before any entry is added, so a provisional name cannot
        // clash with a file that comes later in the list.
        usados.insert(itens.last().nome);
    }
    if (itens.isEmpty()) return false;

    int codigo = 0;
    TZip za(zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo));
    if (!za) Falha(metodo, __LINE__, frase, TextoErroZip(codigo));

    QSet<QByteArray> adicionados;
    QHash<QByteArray, QByteArray> trocas;
    for (const TItem& item : itens) {
        QByteArray nomeZip = item.nome;
        // The first file with a given name keeps it and the later ones get provisional names.
        // Three files called "a.txt" enter as "a.txt", "_____" and "____1", and trocas maps the
        // last two back to "a.txt".
        if (adicionados.contains(item.nome)) {
            nomeZip = NomeProvisorio(item.nome, usados);
            if (nomeZip.isEmpty()) {
                Falha(metodo, __LINE__, frase,
                      QStringLiteral("nomes repetidos demais: ") + QString::fromUtf8(item.nome));
            }
            usados.insert(nomeZip);
            trocas.insert(nomeZip, item.nome);
        }
        adicionados.insert(item.nome);

        auto* estado = new TFonteArquivo;
        estado->arquivo.setFileName(item.info.absoluteFilePath());
        estado->nomeEntrada = QString::fromUtf8(item.nome);
        estado->ponte = &ponte;
        estado->tamanho = zip_uint64_t(item.info.size());
        estado->modificado = time_t(item.info.lastModified().toSecsSinceEpoch());
        zip_error_init(&estado->erro);
        zip_source_t* fonte = zip_source_function(za.get(), LeFonteArquivo, estado);
        // Ownership changes hands in steps. If the source is not created, estado is still ours and
        // is deleted here. Once created, zip_source_free deletes it through the callback, and
        // after a successful zip_file_add the archive owns the source, so neither may be freed by
        // hand.
        if (!fonte) {
            zip_error_fini(&estado->erro);
            delete estado;
            Falha(metodo, __LINE__, frase, TextoErroZip(za.get()));
        }
        if (zip_file_add(za.get(), nomeZip.constData(), fonte, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(fonte);
            Falha(metodo, __LINE__, frase, TextoErroZip(za.get()));
        }
    }

    // The precision of 0.01 asks libzip to report in steps of about one percent. It must be
    // registered before zip_close, which is where the reading and compression happen.
    zip_register_progress_callback_with_state(za.get(), 0.01, ProgressoZip, nullptr, &ponte);
    // When zip_close fails the handle remains valid and still ours, so the message is copied from
    // it before reset discards it.
    if (zip_close(za.get()) < 0) {
        const QString erro = TextoErroZip(za.get());
        za.reset();
        QFile::remove(arquivo);
        Falha(metodo, __LINE__, frase, erro);
    }
    (void)za.release(); // zip_close já liberou

    // Must come after zip_close, because only then does the archive exist on disk with its final
    // offsets.
    if (!trocas.isEmpty()) {
        const QString erro = TrocaNomesProvisorios(arquivo, trocas);
        if (!erro.isEmpty()) {
            QFile::remove(arquivo);
            Falha(metodo, __LINE__, frase, erro);
        }
    }
    return QFileInfo::exists(arquivo);
}

QString TQuor::Codifica(const QString& texto)
{
    return CodificaComChave(texto, ChaveAtual());
}

QString TQuor::Decodifica(const QString& texto)
{
    return DecodificaComChave(texto, ChaveAtual());
}

// Unlike Codifica, this does not trim the text, so a trailing space changes the result. The digest
// comes back as 40 lowercase hexadecimal digits.
QString TQuor::Sha1Texto(const QString& texto)
{
    // O sal fixo vai depois do texto.
    const QByteArray dados = texto.toUtf8() + QByteArrayLiteral("wqvm72p");
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.constData(), size_t(dados.size()), resumo, &tamanho, EVP_sha1(), nullptr) != 1) {
        throw EQuor(Local(ClasseQuor, QStringLiteral("Sha1Texto"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao calcular o SHA-1!"));
    }
    return HexMinusculo(resumo, tamanho);
}

// Hashes the bare file contents, without the suffix Sha1Texto adds, so the result matches what
// common SHA-1 tools print for the same file. It reads in 64 KiB blocks, so memory use does not
// grow with the file size.
QString TQuor::ExtraiSha1(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.exists()) throw EQuor(QStringLiteral("ExtraiSha1: Arquivo não encontrado: ") + arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw EQuor(QStringLiteral("ExtraiSha1: Não foi possível abrir o arquivo: ") + arquivo +
                    QuebraMensagem + QStringLiteral("Erro: ") + f.errorString());
    }
    std::unique_ptr<EVP_MD_CTX, TLiberaContexto> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1) {
        throw EQuor(QStringLiteral("ExtraiSha1: Erro ao calcular o SHA-1 de ") + arquivo);
    }
    QByteArray bloco(65536, Qt::Uninitialized);
    for (;;) {
        const qint64 lidos = f.read(bloco.data(), bloco.size());
        if (lidos < 0) {
            throw EQuor(QStringLiteral("ExtraiSha1: Erro ao ler o arquivo: ") + arquivo + QuebraMensagem +
                        QStringLiteral("Erro: ") + f.errorString());
        }
        if (lidos == 0) break;
        EVP_DigestUpdate(ctx.get(), bloco.constData(), size_t(lidos));
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_DigestFinal_ex(ctx.get(), resumo, &tamanho);
    return HexMinusculo(resumo, tamanho);
}

QString TQuor::SenhaSuporte()
{
    // A senha desta instalação pode vir da configuração (cifrada: o resumo
    // salgado ou, em instalações antigas, a própria senha); sem ela, ou com um
    // valor danificado, vale o resumo padrão. Quem confere a senha digitada é
    // ConfereSenhaSuporte, em tempo constante.
    const std::shared_ptr<IConfigSeguranca> config = PapelDoConfig<IConfigSeguranca>();
    if (config) {
        const QString cifrada = config->GetSenhaSuporte();
        if (!cifrada.isEmpty()) {
            try {
                const QString senha = Apara(Decodifica(cifrada));
                // A value that decodes to nothing but blanks counts as absent and falls through to
                // the default, just as a decoding error does.
                if (!senha.isEmpty()) return senha;
            } catch (const EQuor&) {
            }
        }
    }
    return SenhaSuportePadrao();
}

TQuor::TQuor()
{
    // No Windows o programa grava junto ao executável o cliente e as
    // ferramentas do Firebird e as bibliotecas do OpenSSL que faltam. No
    // Linux eles vêm dos pacotes do sistema: só confere e avisa o que falta.
    const std::shared_ptr<IFirebirdFiles> arquivos = NovoFirebirdFiles(0);
    for (TArquivoExterno a : ArquivosDaPartida()) {
        // A missing file produces a warning and the loop moves on, so each absent file is named
        // separately instead of stopping at the first one.
        if (arquivos->Presente(a)) continue;
        Aviso(Local(ClasseQuor, QStringLiteral("ExtraiResource"), __LINE__),
              QStringLiteral("O resource ") + NomeRecurso(a) + QStringLiteral(" não foi encontrado!"));
    }
}

TQuor::~TQuor() = default;
