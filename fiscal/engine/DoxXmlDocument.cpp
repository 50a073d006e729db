#include "fiscal/engine/DoxXmlDocument.h"

#include "fiscal/engine/DoxXmlTextoGravado.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <array>
#include <concepts>
#include <atomic>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

// Espaço da gravação direta: bytes sem inicialização que crescem por
// realloc (um texto grande cresce no lugar, sem cópia e sem tocar a memória
// que ainda não foi escrita). A memória é a de um QByteArray, para que o
// texto gravado possa ser entregue a quem pediu sem cópia (Entregar): quem
// recebe divide a memória com o espaço, que só volta a ser escrito quando
// ninguém mais a usa (Tomar).
struct TEspacoTexto {
    char* dados = nullptr;
    size_t capacidade = 0;
    QByteArray bytes;        // a memória; bytes.size() == capacidade
    size_t ultimo = 0;       // tamanho do último texto entregue

    TEspacoTexto() = default;
    TEspacoTexto(const TEspacoTexto&) = delete;
    TEspacoTexto& operator=(const TEspacoTexto&) = delete;

    size_t size() const { return capacidade; }
    char* data() { return dados; }
    const char* data() const { return dados; }
    size_t capacity() const { return capacidade; }
    // Pelo menos "minimo" bytes; os já escritos ficam.
    void Crescer(size_t minimo) { Reservar(std::max(capacidade * 2, minimo)); }
    // Pelo menos n bytes, sem folga além deles.
    void Reservar(size_t n)
    {
        if (n <= capacidade) return;
        // dividido com outro (os itens de um documento): o resize faz a
        // cópia própria, com os bytes já escritos
        bytes.resize(qsizetype(n));
        dados = bytes.data();
        capacidade = size_t(bytes.size());
    }
    // Antes de escrever: a memória que foi entregue e ainda está com alguém
    // fica com ele, e o texto novo vai para um espaço do tamanho do último
    // texto (sem crescer aos poucos).
    void Tomar(bool reservar = true)
    {
        if (dados && bytes.isDetached()) return;
        Soltar();
        if (reservar && ultimo) Reservar(ultimo + 4096);
    }
    // A memória de "outro" (que ninguém mais usa) passa para este espaço.
    void TomarDe(TEspacoTexto& outro)
    {
        bytes = std::move(outro.bytes);
        dados = outro.dados;
        capacidade = outro.capacidade;
        outro.Soltar();
    }
    // Os n bytes a partir de "inicio" como QByteArray. Dividem a memória com
    // o espaço quando o texto ocupa boa parte dela; senão (um texto pequeno
    // num espaço que já serviu a um grande) vão numa cópia do tamanho exato.
    QByteArray Entregar(size_t n, size_t inicio = 0)
    {
        ultimo = n;
        if (n == 0) return QByteArray();
        const size_t fim = inicio + n;
        if (fim >= capacidade || capacidade > 2 * fim + 65536) return QByteArray(dados + inicio, qsizetype(n));
        // o espaço pode estar dividido com os itens do documento (que só
        // leem os bytes deles): nada de data(), que copiaria tudo
        dados[fim] = 0;
        QByteArray::DataPointer d(bytes.data_ptr());
        d.ptr += inicio;
        d.size = qsizetype(n);
        return QByteArray(std::move(d));
    }
    // Passa a escrever na memória de "outro" (dividida com ele), com os
    // bytes [de, de + n) daqui copiados para [para, para + n) de lá.
    void Dividir(const QByteArray& outro, size_t de, size_t n, size_t para)
    {
        char* destino = const_cast<char*>(outro.constData());
        std::memcpy(destino + para, dados + de, n);
        bytes = outro;
        dados = destino;
        capacidade = size_t(outro.size());
    }
    void Soltar()
    {
        bytes = QByteArray();
        dados = nullptr;
        capacidade = 0;
    }
};

// Texto da gravação direta: escreve no espaço já aberto e só confere o
// tamanho quando falta espaço; o texto gravado são os primeiros Tamanho()
// bytes.
class TSaidaXml {
public:
    explicit TSaidaXml(TEspacoTexto& texto, size_t inicio = 0) : m_texto(texto), m_inicio(inicio), m_n(inicio) {}
    TSaidaXml(const TSaidaXml&) = delete;
    TSaidaXml& operator=(const TSaidaXml&) = delete;

    // Abrir e CopiarCurto vão dentro de quem chama (cada campo gravado passa
    // por elas umas cinco vezes).
    [[gnu::always_inline]] char* Abrir(size_t n) { return Abrir(n, n); }
    // Como Abrir(n), com pelo menos folga bytes de espaço a partir do
    // devolvido (quem escreve pedaços de tamanho fixo além dos n, que o que
    // vem depois sobrescreve).
    [[gnu::always_inline]] char* Abrir(size_t n, size_t folga)
    {
        if (folga > m_texto.size() - m_n) Crescer(folga);
        char* p = m_texto.data() + m_n;
        m_n += n;
        return p;
    }
    void append(const char* p, size_t n) { CopiarCurto(Abrir(n), p, n); }
    // Os pedaços são quase todos curtos (nomes, valores): cópia sem chamar
    // memcpy, lendo só dentro de [p, p + n).
    [[gnu::always_inline]] static void CopiarCurto(char* d, const char* p, size_t n)
    {
        if (n > 16)
            std::memcpy(d, p, n);
        else
            CopiarAte16(d, p, n);
    }
    void operator+=(char c) { *Abrir(1) = c; }
    void operator+=(std::string_view v) { append(v.data(), v.size()); }
    // Posições e tamanho contam a partir do começo do texto (Inicio() no espaço).
    size_t Tamanho() const { return m_n - m_inicio; }
    size_t Inicio() const { return m_inicio; }
    std::string_view Texto() const { return std::string_view(m_texto.data() + m_inicio, m_n - m_inicio); }
    TEspacoTexto& Espaco() { return m_texto; }
    // O texto já escrito passa a ocupar [inicio, inicio + Tamanho()) do
    // espaço (quem chama já pôs os bytes lá), e a escrita segue em "seguir".
    void Reposicionar(size_t inicio, size_t seguir)
    {
        m_inicio = inicio;
        m_n = seguir;
    }
    // A gravação do documento: os itens já gravados no espaço do documento
    // podem ficar onde estão (o texto passa a ser escrito em volta deles).
    bool itensNoLugar = false;

    // Anotações para quem assina o texto gravado (TXmlTextoGravado):
    // foraDaForma conta o que a leitura do texto recusa em qualquer lugar
    // (entidade além de &amp; &lt; &gt;, tag abreviada, nome ou namespace
    // que não é simples...); soForaDoAssinado, o que ela aceita fora do
    // elemento assinado mas não dentro dele (declaração de namespace,
    // atributos fora de ordem, CDATA). As da abertura de um filho da raiz
    // (que pode ser o assinado) vão para daAberturaDoFilho.
    uint32_t foraDaForma = 0;
    uint32_t soForaDoAssinado = 0;
    uint32_t daAberturaDoFilho = 0;
    // Elementos sem filho e textos vazios gravados (o nó gravado não os
    // leva: a forma deles depende das opções da gravação).
    uint32_t vazios = 0;
    // Elementos abertos agora e o máximo deles durante a gravação.
    int profundidade = 0;
    int profundidadeMaxima = 0;
    // Filhos da raiz, anotados quando não é nulo.
    std::vector<TFilhoGravado>* filhosDaRaiz = nullptr;

private:
    [[gnu::noinline]] void Crescer(size_t n) { m_texto.Crescer(m_n + n + 4096); }

    TEspacoTexto& m_texto;
    size_t m_inicio = 0;
    size_t m_n = 0;
};

// Itens de um documento gravados como texto (TGrupoGravado), um depois do
// outro, no espaço em que a gravação do documento os deixa no lugar: o
// começo do documento é escrito logo antes do primeiro (na folga deixada
// para ele) e o resto, depois do último, sem cópia dos itens. O nó gravado
// de um item guarda em m_valor onde o texto dele está (posição e tamanho) e
// fica marcado com m_textoLimpo.
struct TItensGravados {
    TEspacoTexto espaco;
    size_t fim = 0;       // depois do último item
    int64_t nos = 0;      // nós gravados que apontam para cá
};

namespace {

// Espaço antes do primeiro item para o começo do documento (o que vem antes
// dos itens: cabeçalho, emitente, destinatário...). Um começo maior grava o
// documento copiando os itens.
constexpr size_t kFolgaAntesDosItens = 32 * 1024;

// Maior espaço de gravação guardado entre um documento e outro.
constexpr std::size_t kEspacoGuardado = std::size_t(8) << 20;

// Tamanho dos itens do último documento desta thread (o espaço dos itens do
// próximo já começa desse tamanho).
thread_local size_t t_ultimosItens = 0;

// Texto da última gravação direta desta thread, e o que se sabe dele para
// quem for assinar (UltimoTextoGravado).
thread_local TEspacoTexto t_textoGravado;
struct TMarcasDoTexto {
    bool valido = false;
    size_t inicio = 0;    // depois do prefixo pedido por quem gravou
    size_t tamanho = 0;   // sem o prefixo e sem a quebra de linha final
    std::vector<TFilhoGravado> filhos;
};
thread_local TMarcasDoTexto t_marcasDoTexto;

std::once_flag g_iniciaLibXml;
bool g_libXmlIniciada = false;

QString DeXml(const xmlChar* texto)
{
    return texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString();
}

// Texto devolvido pela libxml2 que precisa de xmlFree.
QString TomarXml(xmlChar* texto)
{
    QString r = DeXml(texto);
    if (texto) xmlFree(texto);
    return r;
}

// Texto em UTF-8 para a libxml2: os curtos só em ASCII (nomes de elementos e
// a maioria dos valores) ficam num espaço da pilha, sem alocar; os outros
// passam pela conversão do Qt.
class TUtf8 {
public:
    explicit TUtf8(const QString& s)
    {
        const qsizetype n = s.size();
        if (n < qsizetype(sizeof(m_buf))) {
            const QChar* c = s.constData();
            qsizetype i = 0;
            for (; i < n; ++i) {
                const char16_t u = c[i].unicode();
                if (u >= 0x80) break;
                m_buf[i] = char(u);
            }
            if (i == n) {
                m_buf[n] = 0;
                m_dados = m_buf;
                m_tamanho = n;
                return;
            }
        }
        m_outro = s.toUtf8();
        m_dados = m_outro.constData();
        m_tamanho = m_outro.size();
    }
    const xmlChar* X() const { return reinterpret_cast<const xmlChar*>(m_dados); }
    int Tamanho() const { return int(m_tamanho); }

private:
    char m_buf[256];
    QByteArray m_outro;
    const char* m_dados = nullptr;
    qsizetype m_tamanho = 0;
};

QString MensagemErro(const xmlError* erro)
{
    if (erro && erro->message) {
        const QString msg = QString::fromUtf8(erro->message).trimmed();
        if (!msg.isEmpty()) return msg;
    }
    const xmlError* ultimo = xmlGetLastError();
    if (ultimo && ultimo->message) {
        const QString msg = QString::fromUtf8(ultimo->message).trimmed();
        if (!msg.isEmpty()) return msg;
    }
    return QStringLiteral("Erro desconhecido da biblioteca LibXml2.");
}

// Só elementos têm filhos, atributos e declarações próprios. Os filhos de uma
// referência de entidade pertencem à entidade, não ao nó.
bool TemEstrutura(const xmlNode* n)
{
    return n && n->type == XML_ELEMENT_NODE;
}

// Texto em UTF-8 para um nó montado. Como na libxml2 (que guarda textos
// terminados em zero), o que vem depois de um caractere nulo não conta.
std::string ParaUtf8(const QString& s)
{
    const qsizetype n = s.size();
    const QChar* c = s.constData();
    std::string r;
    r.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u == 0) {
            r.resize(size_t(i));
            return r;
        }
        if (u >= 0x80) {
            const QByteArray b = s.toUtf8();
            const qsizetype fim = b.indexOf('\0');
            return std::string(b.constData(), size_t(fim >= 0 ? fim : b.size()));
        }
        r[size_t(i)] = char(u);
    }
    return r;
}

// O texto em UTF-8 (como ParaUtf8) entregue a f; os curtos só em ASCII (os
// nomes dos elementos) passam por um espaço da pilha, sem texto intermediário.
template <class F>
auto ComUtf8(const QString& s, F&& f)
{
    char buf[64];
    const qsizetype n = s.size();
    if (n <= qsizetype(sizeof(buf))) {
        const QChar* c = s.constData();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t u = c[i].unicode();
            if (u == 0) return f(std::string_view(buf, size_t(i)));
            if (u >= 0x80) break;
            buf[i] = char(u);
        }
        if (i == n) return f(std::string_view(buf, size_t(n)));
    }
    const std::string r = ParaUtf8(s);
    return f(std::string_view(r));
}

// O nome de um elemento montado novo: o curto só em ASCII vai direto para o
// nó; os outros, pela conversão geral (o mesmo texto que ComUtf8 daria).
[[gnu::noinline]] void NomeDoElementoGeral(TTextoNo& valor, const QString& nome, TArenaNos* arena)
{
    ComUtf8(nome, [&](std::string_view n) {
        valor.assign(n.data(), n.size(), arena);
        return 0;
    });
}

inline void NomeDoElemento(TTextoNo& valor, const QString& nome, TArenaNos* arena)
{
    if (!valor.AssignAsciiCurto(reinterpret_cast<const char16_t*>(nome.constData()), size_t(nome.size())))
        NomeDoElementoGeral(valor, nome, arena);
}

QString DeUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

const xmlChar* X(const TTextoNo& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Texto de um nó: só "<", ">", "&" e CR viram entidades (a libxml2 com a
// codificação definida).
// Os bytes que o texto não leva como são.
constexpr auto kEspecialNoTexto = [] {
    std::array<bool, 256> t{};
    t['<'] = t['>'] = t['&'] = t['\r'] = true;
    return t;
}();

// Oito bytes de uma vez: algum deles é "<", ">", "&" ou CR? ((x - 1) & ~x &
// 0x80 em cada byte acusa, sem engano, se algum byte de x é zero.)
inline bool TemEspecial8(uint64_t v)
{
    constexpr uint64_t um = 0x0101010101010101ull;
    constexpr uint64_t alto = 0x8080808080808080ull;
    const uint64_t menorMaior = (v | 0x0202020202020202ull) ^ 0x3E3E3E3E3E3E3E3Eull; // "<" (3C) e ">" (3E)
    const uint64_t eComercial = v ^ 0x2626262626262626ull;
    const uint64_t cr = v ^ 0x0D0D0D0D0D0D0D0Dull;
    return (((menorMaior - um) & ~menorMaior) | ((eComercial - um) & ~eComercial) | ((cr - um) & ~cr)) & alto;
}

// O texto tem algum byte que vira entidade? Lê só dentro de [p, p + n).
bool TemEspecialNoTexto(const char* p, size_t n)
{
    uint64_t a, b;
    if (n >= 8) {
        const char* fim = p + n - 8;
        for (; p < fim; p += 8) {
            std::memcpy(&a, p, 8);
            if (TemEspecial8(a)) return true;
        }
        std::memcpy(&b, fim, 8);
        return TemEspecial8(b);
    }
    if (n >= 4) {
        uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        return TemEspecial8(uint64_t(x) | (uint64_t(y) << 32));
    }
    for (size_t i = 0; i < n; ++i)
        if (kEspecialNoTexto[static_cast<unsigned char>(p[i])]) return true;
    return false;
}

// Texto curto (1 a 15 bytes) de um campo, olhado oito bytes por vez: tem
// caractere nulo? (devolvido) Tem byte que vira entidade? (em especial).
// Lê só dentro de [p, p + n).
inline bool NuloNoCurto(const char* p, size_t n, bool& especial)
{
    uint64_t a, b;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
        uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = b = uint64_t(x) | (uint64_t(y) << 32);
    } else {
        // os bytes que faltam são letras, que não acusam nada
        a = 0x6161616161616161ull;
        for (size_t i = 0; i < n; ++i)
            a = (a & ~(uint64_t(0xFF) << (8 * i))) | (uint64_t(static_cast<unsigned char>(p[i])) << (8 * i));
        b = a;
    }
#if defined(__SSE2__)
    // os 16 bytes (com repetição) comparados de uma vez com cada caractere
    const __m128i v = _mm_set_epi64x(int64_t(b), int64_t(a));
    const __m128i menorMaior = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    const __m128i eComercialCr = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    especial = _mm_movemask_epi8(_mm_or_si128(menorMaior, eComercialCr)) != 0;
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0;
#else
    especial = TemEspecial8(a) || TemEspecial8(b);
    constexpr uint64_t um = 0x0101010101010101ull;
    constexpr uint64_t alto = 0x8080808080808080ull;
    return (((a - um) & ~a) | ((b - um) & ~b)) & alto;
#endif
}

void EscaparTexto(TSaidaXml& saida, std::string_view texto)
{
    if (!TemEspecialNoTexto(texto.data(), texto.size())) {
        saida.append(texto.data(), texto.size());
        return;
    }
    const char* p = texto.data();
    const char* fim = p + texto.size();
    const char* inicio = p;
    for (; p < fim; ++p) {
        if (!kEspecialNoTexto[static_cast<unsigned char>(*p)]) continue;
        const char* troca;
        size_t n;
        switch (*p) {
        case '<': troca = "&lt;"; n = 4; break;
        case '>': troca = "&gt;"; n = 4; break;
        case '&': troca = "&amp;"; n = 5; break;
        case '\r':
            troca = "&#13;";
            n = 5;
            ++saida.foraDaForma;
            break;
        default: continue;
        }
        saida.append(inicio, size_t(p - inicio));
        saida.append(troca, n);
        inicio = p + 1;
    }
    saida.append(inicio, size_t(fim - inicio));
}

// "&#x" + hexadecimal em maiúsculas, sem zeros à esquerda, + ";".
void ReferenciaHex(TSaidaXml& saida, unsigned valor)
{
    char digitos[8];
    int n = 0;
    do {
        digitos[n++] = "0123456789ABCDEF"[valor & 0xF];
        valor >>= 4;
    } while (valor && n < 8);
    saida += "&#x";
    while (n > 0) saida += digitos[--n];
    saida += ';';
}

bool CaractereXml(unsigned c)
{
    return (c >= 0x20 && c <= 0xD7FF) || c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Valor de atributo entre aspas duplas. referencias: os caracteres fora do
// ASCII saem como referências (gravação de um nó sem a codificação do
// documento), como a libxml2 faz.
void EscaparAtributo(TSaidaXml& saida, const TTextoNo& texto, bool referencias)
{
    const unsigned char* cur = reinterpret_cast<const unsigned char*>(texto.c_str());
    const unsigned char* base = cur;
    auto antes = [&] { saida.append(reinterpret_cast<const char*>(base), size_t(cur - base)); };
    while (*cur) {
        const char* troca = nullptr;
        size_t n = 0;
        switch (*cur) {
        case '\n': troca = "&#10;"; n = 5; break;
        case '\r': troca = "&#13;"; n = 5; break;
        case '\t': troca = "&#9;"; n = 4; break;
        case '"': troca = "&quot;"; n = 6; break;
        case '<': troca = "&lt;"; n = 4; break;
        case '>': troca = "&gt;"; n = 4; break;
        case '&': troca = "&amp;"; n = 5; break;
        default: break;
        }
        if (troca) {
            ++saida.foraDaForma;
            antes();
            saida.append(troca, n);
            base = ++cur;
            continue;
        }
        if (referencias && *cur >= 0x80 && cur[1] != 0) {
            ++saida.foraDaForma;
            antes();
            unsigned val = 0;
            int l = 1;
            if (*cur < 0xC0) {
                ReferenciaHex(saida, *cur);
                base = ++cur;
                continue;
            } else if (*cur < 0xE0) {
                val = ((cur[0] & 0x1Fu) << 6) | (cur[1] & 0x3Fu);
                l = 2;
            } else if (*cur < 0xF0 && cur[2] != 0) {
                val = ((cur[0] & 0x0Fu) << 12) | ((cur[1] & 0x3Fu) << 6) | (cur[2] & 0x3Fu);
                l = 3;
            } else if (*cur < 0xF8 && cur[2] != 0 && cur[3] != 0) {
                val = ((cur[0] & 0x07u) << 18) | ((cur[1] & 0x3Fu) << 12) | ((cur[2] & 0x3Fu) << 6)
                    | (cur[3] & 0x3Fu);
                l = 4;
            }
            if (l == 1 || !CaractereXml(val)) {
                ReferenciaHex(saida, *cur);
                base = ++cur;
                continue;
            }
            ReferenciaHex(saida, val);
            cur += l;
            base = cur;
            continue;
        }
        ++cur;
    }
    antes();
}

// Endereço de namespace: entre aspas duplas; com aspas duplas dentro, entre
// apóstrofos; com os dois, aspas duplas e &quot;.
void AspasNamespace(TSaidaXml& saida, std::string_view texto)
{
    if (texto.find('"') == std::string_view::npos) {
        saida += '"';
        saida += texto;
        saida += '"';
    } else if (texto.find('\'') == std::string_view::npos) {
        saida += '\'';
        saida += texto;
        saida += '\'';
    } else {
        saida += '"';
        for (char c : texto) {
            if (c == '"') saida += "&quot;";
            else saida += c;
        }
        saida += '"';
    }
}

// Seção CDATA; um "]]>" de dentro divide a seção em duas.
void GravarCDATA(TSaidaXml& saida, const TTextoNo& texto)
{
    if (texto.empty()) {
        saida += "<![CDATA[]]>";
        return;
    }
    const char* start = texto.c_str();
    const char* end = start;
    while (*end) {
        if (end[0] == ']' && end[1] == ']' && end[2] == '>') {
            end += 2;
            saida += "<![CDATA[";
            saida.append(start, size_t(end - start));
            saida += "]]>";
            start = end;
        }
        ++end;
    }
    if (start != end) {
        saida += "<![CDATA[";
        saida.append(start, size_t(end - start));
        saida += "]]>";
    }
}

const std::string XML_NS_XML = "http://www.w3.org/XML/1998/namespace";


// "</nome>"
void Fechar(TSaidaXml& saida, std::string_view nome)
{
    char* w = saida.Abrir(nome.size() + 3);
    w[0] = '<';
    w[1] = '/';
    TSaidaXml::CopiarCurto(w + 2, nome.data(), nome.size());
    w[nome.size() + 2] = '>';
}

} // namespace

void IniciarLibXml2()
{
    std::call_once(g_iniciaLibXml, [] {
        LIBXML_TEST_VERSION
        xmlInitParser();
        // Nada vem da rede em leitura alguma, também onde não há opção de
        // leitura a dar (os imports e includes dos schemas).
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        g_libXmlIniciada = true;
    });
}

bool LibXml2Carregada()
{
    return g_libXmlIniciada;
}

// ---------------------------------------------------------------- listas

TDoxXmlNode* TDoxXMLNodeList::Find(const QString& nome) const
{
    for (TDoxXmlNode* n : *this)
        if (n->Name() == nome) return n;
    return nullptr;
}

std::vector<TDoxXmlNode*> TDoxXMLNodeList::FindAll(const QString& nome) const
{
    std::vector<TDoxXmlNode*> r;
    for (TDoxXmlNode* n : *this)
        if (n->Name() == nome) r.push_back(n);
    return r;
}

TDoxXmlNode* TDoxXMLNodeList::FindAnyNs(const QString& nome) const
{
    for (TDoxXmlNode* n : *this)
        if (n->TemNomeLocal(nome)) return n;
    return nullptr;
}

std::vector<TDoxXmlNode*> TDoxXMLNodeList::FindAllAnyNs(const QString& nome) const
{
    std::vector<TDoxXmlNode*> r;
    for (TDoxXmlNode* n : *this)
        if (n->TemNomeLocal(nome)) r.push_back(n);
    return r;
}

TDoxXmlAttribute* TDoxXMLAttributeList::Items(const QString& nome) const
{
    for (TDoxXmlAttribute* a : *this)
        if (a->Name() == nome) return a;
    return nullptr;
}

// ---------------------------------------------------------------- namespace

namespace {
std::atomic<int64_t> g_extras{0};
void ContarExtra(int64_t n)
{
    g_extras.fetch_add(n, std::memory_order_relaxed);
}
// Atributos e declarações vivos na arena (que desconta os que restam quando
// é largada sem visitar os nós).
void ContarExtraDaArena(TArenaNos* arena, int64_t n) noexcept;
} // namespace

TDoxXmlNamespace::TDoxXmlNamespace(TDoxXmlNode* node, std::string_view uri, std::string_view prefixo,
                                   TArenaNos* arena)
    : m_node(node), m_arena(arena), m_montado(true)
{
    try {
        m_uri.assign(uri.data(), uri.size(), arena);
        m_prefixo.assign(prefixo.data(), prefixo.size(), arena);
    } catch (...) {
        m_uri.Liberar(arena);
        m_prefixo.Liberar(arena);
        throw;
    }
    ContarExtra(1);
    ContarExtraDaArena(arena, 1);
}

std::unique_ptr<TDoxXmlNamespace> TDoxXmlNamespace::Montado(TDoxXmlNode* node, std::string_view uri,
                                                            std::string_view prefixo, TArenaNos* arena)
{
    void* memoria = AlocarNoNo(arena, sizeof(TDoxXmlNamespace));
    try {
        return std::unique_ptr<TDoxXmlNamespace>(::new (memoria) TDoxXmlNamespace(node, uri, prefixo, arena));
    } catch (...) {
        LiberarDoNo(arena, memoria);
        throw;
    }
}

void TDoxXmlNamespace::operator delete(TDoxXmlNamespace* p, std::destroying_delete_t) noexcept
{
    const bool montado = p->m_montado;
    TArenaNos* arena = p->m_arena;
    p->~TDoxXmlNamespace();
    if (montado) LiberarDoNo(arena, p);
    else ::operator delete(p);
}

TDoxXmlNamespace::~TDoxXmlNamespace()
{
    if (m_montado) {
        ContarExtra(-1);
        ContarExtraDaArena(m_arena, -1);
        m_uri.Liberar(m_arena);
        m_prefixo.Liberar(m_arena);
    }
    if (!m_ns) return;
    xmlNodePtr no = m_node ? m_node->XmlNode() : nullptr;
    if (no && no->type == XML_ELEMENT_NODE) {
        // tira da cadeia nsDef do nó
        if (no->nsDef == m_ns) {
            no->nsDef = m_ns->next;
        } else {
            for (xmlNsPtr p = no->nsDef; p; p = p->next) {
                if (p->next == m_ns) {
                    p->next = m_ns->next;
                    break;
                }
            }
        }
        if (no->ns == m_ns) no->ns = nullptr;
    }
    m_ns->next = nullptr;
    xmlFreeNs(m_ns);
    m_ns = nullptr;
}

QString TDoxXmlNamespace::Prefixo() const
{
    if (!m_ns) return m_prefixo.empty() ? QString() : DeUtf8(m_prefixo.view());
    return DeXml(m_ns->prefix);
}

QString TDoxXmlNamespace::Uri() const
{
    return m_ns ? DeXml(m_ns->href) : DeUtf8(m_uri.view());
}

// ---------------------------------------------------------------- atributo

TDoxXmlAttribute::TDoxXmlAttribute(TDoxXmlNode* node, std::string_view nome, std::string_view valor,
                                   TArenaNos* arena)
    : m_node(node), m_arena(arena), m_montado(true)
{
    try {
        m_nome.assign(nome.data(), nome.size(), arena);
        m_valor.assign(valor.data(), valor.size(), arena);
    } catch (...) {
        m_nome.Liberar(arena);
        m_valor.Liberar(arena);
        throw;
    }
    ContarExtra(1);
    ContarExtraDaArena(arena, 1);
}

std::unique_ptr<TDoxXmlAttribute> TDoxXmlAttribute::Montado(TDoxXmlNode* node, std::string_view nome,
                                                            std::string_view valor, TArenaNos* arena)
{
    void* memoria = AlocarNoNo(arena, sizeof(TDoxXmlAttribute));
    try {
        return std::unique_ptr<TDoxXmlAttribute>(::new (memoria) TDoxXmlAttribute(node, nome, valor, arena));
    } catch (...) {
        LiberarDoNo(arena, memoria);
        throw;
    }
}

void TDoxXmlAttribute::operator delete(TDoxXmlAttribute* p, std::destroying_delete_t) noexcept
{
    const bool montado = p->m_montado;
    TArenaNos* arena = p->m_arena;
    p->~TDoxXmlAttribute();
    if (montado) LiberarDoNo(arena, p);
    else ::operator delete(p);
}

TDoxXmlAttribute::~TDoxXmlAttribute()
{
    if (m_montado) {
        ContarExtra(-1);
        ContarExtraDaArena(m_arena, -1);
        m_nome.Liberar(m_arena);
        m_valor.Liberar(m_arena);
    }
    if (m_attr) xmlRemoveProp(m_attr);
    m_attr = nullptr;
}

QString TDoxXmlAttribute::Name() const
{
    if (!m_attr) return DeUtf8(m_nome.view());
    QString nome = DeXml(m_attr->name);
    if (m_attr->ns && m_attr->ns->prefix && !nome.contains(QLatin1Char(':')))
        nome = DeXml(m_attr->ns->prefix) + QLatin1Char(':') + nome;
    return nome;
}

QString TDoxXmlAttribute::Content() const
{
    if (!m_attr) return DeUtf8(m_valor.view());
    return TomarXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(m_attr)));
}

// ---------------------------------------------------------------- blocos de nós

namespace {

std::atomic<int64_t> g_blocosDeNos{0};
std::atomic<int64_t> g_blocosDeDados{0};
std::atomic<int64_t> g_arenas{0};
std::atomic<int64_t> g_largadas{0};

} // namespace

TMemoriaNos MemoriaNos()
{
    TMemoriaNos m;
    m.blocosDeNos = g_blocosDeNos.load();
    m.blocosDeDados = g_blocosDeDados.load();
    m.arenas = g_arenas.load();
    m.extras = g_extras.load();
    m.largadas = g_largadas.load();
    return m;
}

#if defined(__SANITIZE_ADDRESS__)
// Sob o sanitizador cada nó, texto e lista é uma alocação própria, liberada
// nó a nó, para que uso depois de liberar e vazamento continuem apontados.
void* TDoxXmlNode::operator new(size_t tamanho)
{
    return ::operator new(tamanho);
}

void TDoxXmlNode::operator delete(void* p) noexcept
{
    ::operator delete(p);
}

void TDoxXmlNode::operator delete(TDoxXmlNode* p, std::destroying_delete_t) noexcept
{
    p->~TDoxXmlNode();
    ::operator delete(p);
}

void* AlocarNoNo(TArenaNos*, size_t tamanho)
{
    void* p = std::malloc(tamanho ? tamanho : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void LiberarDoNo(TArenaNos*, void* p) noexcept
{
    std::free(p);
}

inline TArenaNos* TDoxXmlNode::Arena() const
{
    return nullptr;
}

inline bool TDoxXmlNode::ArenaViva() const
{
    return false;
}

inline void TDoxXmlNode::Anexado(TDoxXmlNode*, TArenaNos*) {}

namespace {
void ContarExtraDaArena(TArenaNos*, int64_t) noexcept {}
void DescontarPendentesDaThread() {}
} // namespace

inline std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::NovoNo(TDoxXmlNode::TForma forma, std::string_view valor)
{
    return std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(this, forma, valor, nullptr));
}

inline std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::NovoElemento(const QString& nome)
{
    std::unique_ptr<TDoxXmlNode> e(new TDoxXmlNode(this, TDoxXmlNode::TForma::Elemento));
    NomeDoElemento(e->m_valor, nome, nullptr);
    return e;
}

inline TArenaNos* TDoxXmlDocument::ArenaAtual()
{
    return nullptr;
}

void TDoxXmlDocument::LiberarRaiz()
{
    m_root.reset();
}

// Sem arenas, os itens ficam no próprio nó gravado.
class TArenaNos {
public:
    size_t bytesDeDados = 0;
    static TItensGravados* Itens(TArenaNos*) { return nullptr; }
    static bool ItensNoEspaco(const TArenaNos*) { return false; }
    static bool Adiantado(const TDoxXmlNode&) { return false; }
    static std::string_view TextoAdiantado(const TDoxXmlNode&) { return {}; }
    static void MarcarAdiantado(TDoxXmlNode&, TItensGravados&, size_t, size_t) {}
    static void Desligar(TDoxXmlNode&) {}
    static size_t GravarNoLugar(const TDoxXmlNode* const*, const TDoxXmlNode* const*, TSaidaXml&) { return 0; }
};

TDoxXmlDocument::TGrupoGravado::TGrupoGravado(TDoxXmlDocument& documento) : m_documento(documento) {}

TDoxXmlDocument::TGrupoGravado::~TGrupoGravado() = default;

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::TGrupoGravado::Gravar(std::unique_ptr<TDoxXmlNode> no)
{
    if (!no || no->m_forma != TDoxXmlNode::TForma::Elemento || no->m_document != &m_documento) return no;
    std::unique_ptr<TDoxXmlNode> gravado = m_documento.NoGravado(*no);
    return gravado ? std::move(gravado) : std::move(no);
}
#else
namespace {

// Os nós são cortados em sequência de blocos de 64 KB, sem uma alocação do
// sistema por nó. Cada nó leva antes de si o endereço do seu bloco; o bloco
// conta os nós liberados e volta ao sistema quando o último sai (em qualquer
// thread) e quem corta dele já passou para outro bloco.
//
// Os nós montados de um documento vêm da arena dele, que também guarda os
// textos e as listas desses nós. Enquanto nenhum nó da arena está fora da
// árvore do documento (solto, anexado a outro documento) e a árvore não
// recebeu nós de outra arena, liberar o documento devolve os blocos da arena
// de uma vez, sem visitar os nós. Senão os nós saem um a um, como os dos
// blocos de cada thread (invólucros de documentos lidos), e a arena segue
// viva enquanto houver nó dela.
constexpr size_t TAMANHO_BLOCO_NOS = 64 * 1024;
constexpr size_t TAMANHO_BLOCO_DADOS = 64 * 1024;
// Enquanto há quem corte nós do bloco, o contador guarda esta reserva menos
// os nós já liberados; ao deixar o bloco, quem corta tira a reserva e põe os
// nós que cortou, e quem levar o contador a zero devolve o bloco.
constexpr int64_t RESERVA_BLOCO = int64_t(1) << 48;

struct TBlocoNos {
    std::atomic<int64_t> contador{RESERVA_BLOCO};
    TArenaNos* arena = nullptr;     // bloco de um documento (nullptr: de uma thread)
    TBlocoNos* proximo = nullptr;   // os outros blocos da mesma arena
    int64_t cortados = 0;           // nós cortados (bloco de arena)
};

// Endereço do bloco logo antes de cada nó. O nó pede alinhamento de 8 (os
// ponteiros dele): um cabeçalho de 8 e passos de 8 bastam, sem os 8 bytes
// de enchimento por nó que o alinhamento em 16 custava.
constexpr size_t CABECALHO_NO = 8;
static_assert(alignof(TDoxXmlNode) <= CABECALHO_NO && alignof(TBlocoNos*) <= CABECALHO_NO);
constexpr size_t INICIO_BLOCO = (sizeof(TBlocoNos) + 15) & ~size_t(15);

TBlocoNos* BlocoDe(const void* no)
{
    return *reinterpret_cast<TBlocoNos* const*>(static_cast<const char*>(no) - CABECALHO_NO);
}

size_t PassoDoNo(size_t tamanho)
{
    return (CABECALHO_NO + tamanho + 7) & ~size_t(7);
}

void DevolverAoBloco(TBlocoNos* bloco, int64_t quantos);

struct TCorteNos {
    TBlocoNos* bloco = nullptr;
    char* livre = nullptr;
    char* fim = nullptr;
    int64_t cortados = 0;
    // Nós liberados por esta thread ainda não descontados do bloco deles: os
    // nós de um documento saem em sequência do mesmo bloco, e o desconto vai
    // de uma vez quando a liberação passa a outro bloco. Só atrasa a volta
    // do bloco (no máximo um por thread), nunca a antecipa.
    TBlocoNos* pendente = nullptr;
    int64_t liberadosPendentes = 0;

    ~TCorteNos()
    {
        DescontarPendentes();
        Aposentar();
    }
    void DescontarPendentes()
    {
        if (!pendente) return;
        TBlocoNos* b = pendente;
        pendente = nullptr;
        DevolverAoBloco(b, liberadosPendentes);
        liberadosPendentes = 0;
    }
    void Aposentar()
    {
        if (!bloco) return;
        TBlocoNos* b = bloco;
        bloco = nullptr;
        livre = fim = nullptr;
        DevolverAoBloco(b, RESERVA_BLOCO - cortados);
    }
    void Liberado(TBlocoNos* b)
    {
        if (b != pendente) {
            DescontarPendentes();
            pendente = b;
        }
        ++liberadosPendentes;
    }
};

thread_local TCorteNos t_corteNos;

// O bloco de endereço mais alto de uma arena largada fica para a próxima
// arena da thread: é ele que segura o topo da memória do processo, e sem ele
// o alocador devolveria ao sistema a região inteira do documento que saiu,
// para o documento seguinte tomá-la de volta página a página.
struct TBlocoGuardado {
    void* memoria = nullptr;
    ~TBlocoGuardado() { std::free(memoria); }
};

thread_local TBlocoGuardado t_blocoGuardado;

} // namespace

class TArenaNos {
public:
    TArenaNos() { g_arenas.fetch_add(1, std::memory_order_relaxed); }
    TArenaNos(const TArenaNos&) = delete;
    TArenaNos& operator=(const TArenaNos&) = delete;

    void* CortarNo(size_t tamanho)
    {
        const size_t passo = PassoDoNo(tamanho);
        if (size_t(m_fim - m_livre) < passo) NovoBloco();
        char* p = m_livre;
        m_livre += passo;
        ++m_blocos->cortados;
        *reinterpret_cast<TBlocoNos**>(p) = m_blocos;
        return p + CABECALHO_NO;
    }

    void* Dados(size_t tamanho)
    {
        tamanho = (tamanho + 15) & ~size_t(15);
        bytesDeDados += tamanho;
        if (tamanho > TAMANHO_BLOCO_DADOS / 4) {
            // grande: bloco só dele, na mesma lista
            auto* b = static_cast<TBlocoDados*>(std::malloc(CABECALHO_DADOS + tamanho));
            if (!b) throw std::bad_alloc();
            b->proximo = m_dados;
            b->grande = true;
            m_dados = b;
            g_blocosDeDados.fetch_add(1, std::memory_order_relaxed);
            return reinterpret_cast<char*>(b) + CABECALHO_DADOS;
        }
        if (size_t(m_dadoFim - m_dadoLivre) < tamanho) {
            auto* b = static_cast<TBlocoDados*>(TomarBloco(TAMANHO_BLOCO_DADOS));
            b->proximo = m_dados;
            b->grande = false;
            m_dados = b;
            g_blocosDeDados.fetch_add(1, std::memory_order_relaxed);
            m_dadoLivre = reinterpret_cast<char*>(b) + CABECALHO_DADOS;
            m_dadoFim = reinterpret_cast<char*>(b) + TAMANHO_BLOCO_DADOS;
        }
        char* p = m_dadoLivre;
        m_dadoLivre += tamanho;
        return p;
    }

    void Ref() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Unref()
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Destruir();
    }

    // Nenhum nó cortado daqui vive fora da árvore do documento, e a árvore
    // não tem nós de outra arena.
    bool SoNaArvore() const
    {
        return !misturado && soltos == soltosLiberados.load(std::memory_order_acquire);
    }

    // Libera tudo de uma vez (só com SoNaArvore: todo nó vivo da arena é da
    // árvore que o documento está largando).
    void Largar()
    {
        // descontos pendentes desta thread podem apontar para estes blocos
        t_corteNos.DescontarPendentes();
        // atributos e declarações estão nos blocos de dados: saem com eles
        g_extras.fetch_sub(extras.load(std::memory_order_acquire), std::memory_order_relaxed);
        void* guardar = nullptr;
        if (!t_blocoGuardado.memoria) {
            for (TBlocoNos* b = m_blocos; b; b = b->proximo)
                if (std::less<void*>()(guardar, b)) guardar = b;
            for (TBlocoDados* b = m_dados; b; b = b->proximo)
                if (!b->grande && std::less<void*>()(guardar, b)) guardar = b;
        }
        int64_t blocos = 0;
        for (TBlocoNos* b = m_blocos; b;) {
            TBlocoNos* proximo = b->proximo;
            b->~TBlocoNos();
            if (b != guardar) std::free(b);
            g_blocosDeNos.fetch_sub(1, std::memory_order_relaxed);
            ++blocos;
            b = proximo;
        }
        m_blocos = nullptr;
        for (TBlocoDados* b = m_dados; b;) {
            TBlocoDados* proximo = b->proximo;
            if (b != guardar) std::free(b);
            g_blocosDeDados.fetch_sub(1, std::memory_order_relaxed);
            b = proximo;
        }
        m_dados = nullptr;
        t_blocoGuardado.memoria = t_blocoGuardado.memoria ? t_blocoGuardado.memoria : guardar;
        g_largadas.fetch_add(1, std::memory_order_relaxed);
        // as referências do documento e dos blocos; quem ainda acaba de
        // liberar um nó solto (em outra thread) solta a sua depois
        if (m_refs.fetch_sub(blocos + 1, std::memory_order_acq_rel) == blocos + 1) Destruir();
    }

    // O documento deixa a arena com nós ainda vivos: cada bloco volta ao
    // sistema com o último nó dele, e a arena com o último bloco.
    void Aposentar()
    {
        aposentada.store(true, std::memory_order_relaxed);
        for (TBlocoNos* b = m_blocos; b;) {
            TBlocoNos* proximo = b->proximo;
            DevolverAoBloco(b, RESERVA_BLOCO - b->cortados);
            b = proximo;
        }
        m_blocos = nullptr;
        m_livre = m_fim = nullptr;
        Unref();
    }

    // Nós cortados e ainda não anexados, menos os anexados (na thread que
    // mexe no documento); os soltos liberados contam à parte (em qualquer thread).
    int64_t soltos = 0;
    std::atomic<int64_t> soltosLiberados{0};
    bool misturado = false;
    // O documento deixou a arena (liberado ou limpo) com nós dela vivos:
    // nada mais é cortado daqui.
    std::atomic<bool> aposentada{false};
    // Atributos e declarações de nós desta arena ainda vivos.
    std::atomic<int64_t> extras{0};
    // Bytes dos textos e listas tirados daqui: a gravação do documento
    // reserva o espaço por eles.
    size_t bytesDeDados = 0;
    // Os itens gravados como texto, criados no primeiro.
    std::unique_ptr<TItensGravados> itens;

    // Os itens da arena (criados aqui), num espaço só deles: o que a
    // gravação do documento entregou de lá fica com quem recebeu.
    static TItensGravados* Itens(TArenaNos* arena)
    {
        if (!arena) return nullptr;
        if (!arena->itens) {
            arena->itens = std::make_unique<TItensGravados>();
            arena->itens->fim = kFolgaAntesDosItens;
            // o espaço da última gravação desta thread, que ninguém mais usa,
            // serve aos itens (o texto de antes deixa de valer para quem assina)
            TEspacoTexto& ultimo = t_textoGravado;
            if (ultimo.dados && ultimo.bytes.isDetached()) {
                t_marcasDoTexto.valido = false;
                arena->itens->espaco.TomarDe(ultimo);
            }
            arena->itens->espaco.Reservar(kFolgaAntesDosItens + t_ultimosItens + 65536);
        } else if (!arena->itens->espaco.bytes.isDetached()) {
            TEspacoTexto& e = arena->itens->espaco;
            e.bytes.detach();
            e.dados = e.bytes.data();
            e.capacidade = size_t(e.bytes.size());
        }
        return arena->itens.get();
    }
    // Há itens no espaço da arena que a gravação pode deixar no lugar.
    static bool ItensNoEspaco(const TArenaNos* arena)
    {
        return arena && arena->itens && arena->itens->nos > 0 && arena->itens->espaco.bytes.isDetached();
    }
    static bool Adiantado(const TDoxXmlNode& no)
    {
        return no.m_forma == TDoxXmlNode::TForma::Gravado && no.m_textoLimpo;
    }
    static void Local(const TDoxXmlNode& no, uint32_t& ini, uint32_t& n)
    {
        std::memcpy(&ini, no.m_valor.data(), 4);
        std::memcpy(&n, no.m_valor.data() + 4, 4);
    }
    static std::string_view TextoAdiantado(const TDoxXmlNode& no)
    {
        uint32_t ini, n;
        Local(no, ini, n);
        return std::string_view(no.Arena()->itens->espaco.data() + ini, n);
    }
    // O nó gravado passa a apontar para [ini, ini + n) do espaço dos itens.
    static void MarcarAdiantado(TDoxXmlNode& no, TItensGravados& itens, size_t ini, size_t n)
    {
        if (ini + n > UINT32_MAX) throw std::bad_alloc();
        char local[8];
        const uint32_t i32 = uint32_t(ini), n32 = uint32_t(n);
        std::memcpy(local, &i32, 4);
        std::memcpy(local + 4, &n32, 4);
        no.m_valor.assign(local, 8, no.Arena());
        no.m_textoLimpo = true;
        itens.fim = ini + n;
        ++itens.nos;
    }
    // O nó relido deixa de apontar para o espaço dos itens.
    static void Desligar(TDoxXmlNode& no)
    {
        --no.Arena()->itens->nos;
        no.m_textoLimpo = false;
        no.m_valor.clear();
    }
    // Os itens seguidos a partir de *it, se são todos os da arena e estão em
    // ordem no espaço dela, ficam onde estão: o texto já escrito vai para
    // logo antes do primeiro e a escrita segue depois do último. Devolve
    // quantos nós foram gravados assim; 0: nada mudou.
    static size_t GravarNoLugar(const TDoxXmlNode* const* it, const TDoxXmlNode* const* fim, TSaidaXml& saida)
    {
        const TDoxXmlNode& primeiro = **it;
        TArenaNos* arena = primeiro.Arena();
        TItensGravados* itens = arena ? arena->itens.get() : nullptr;
        if (!itens || !saida.itensNoLugar || saida.Inicio() != 0 || !itens->espaco.bytes.isDetached()) return 0;
        uint32_t ini, n;
        Local(primeiro, ini, n);
        const size_t antes = saida.Tamanho();
        if (ini != kFolgaAntesDosItens || antes > ini) return 0;
        size_t esperado = ini;
        size_t quantos = 0;
        int profundidade = 0;
        for (const TDoxXmlNode* const* p = it; p != fim && Adiantado(**p) && (*p)->Arena() == arena; ++p) {
            Local(**p, ini, n);
            if (ini != esperado) break;
            esperado += n;
            ++quantos;
            profundidade = std::max(profundidade, int((*p)->m_profundidadeGravada));
        }
        if (int64_t(quantos) != itens->nos || esperado != itens->fim) return 0;
        // folga para o fim do documento sem cópia (o espaço ainda é só dos itens)
        itens->espaco.Reservar(itens->fim + 65536);
        saida.Espaco().Dividir(itens->espaco.bytes, saida.Inicio(), antes, kFolgaAntesDosItens - antes);
        saida.Reposicionar(kFolgaAntesDosItens - antes, itens->fim);
        if (saida.profundidade + profundidade > saida.profundidadeMaxima)
            saida.profundidadeMaxima = saida.profundidade + profundidade;
        t_ultimosItens = itens->fim - kFolgaAntesDosItens;
        return quantos;
    }

    // Devolve a arena: inteira quando nenhum nó dela vive fora da árvore
    // que sai; senão cada bloco com o último nó dele.
    void Encerrar()
    {
        t_corteNos.DescontarPendentes();
        if (SoNaArvore()) Largar();
        else Aposentar();
    }

private:
    struct TBlocoDados {
        TBlocoDados* proximo;
        bool grande;
    };
    static constexpr size_t CABECALHO_DADOS = 16;

    ~TArenaNos()
    {
        for (TBlocoDados* b = m_dados; b;) {
            TBlocoDados* proximo = b->proximo;
            std::free(b);
            g_blocosDeDados.fetch_sub(1, std::memory_order_relaxed);
            b = proximo;
        }
        g_arenas.fetch_sub(1, std::memory_order_relaxed);
    }
    void Destruir() { delete this; }

    void NovoBloco()
    {
        void* memoria = TomarBloco(TAMANHO_BLOCO_NOS);
        auto* b = new (memoria) TBlocoNos;
        b->arena = this;
        b->proximo = m_blocos;
        m_blocos = b;
        Ref();
        g_blocosDeNos.fetch_add(1, std::memory_order_relaxed);
        m_livre = static_cast<char*>(memoria) + INICIO_BLOCO;
        m_fim = static_cast<char*>(memoria) + TAMANHO_BLOCO_NOS;
    }

    static void* TomarBloco(size_t tamanho)
    {
        static_assert(TAMANHO_BLOCO_NOS == TAMANHO_BLOCO_DADOS, "um bloco guardado serve aos dois");
        void* memoria = t_blocoGuardado.memoria;
        t_blocoGuardado.memoria = nullptr;
        if (!memoria) memoria = std::malloc(tamanho);
        if (!memoria) throw std::bad_alloc();
        return memoria;
    }

    // o documento e cada bloco de nós ainda vivo
    std::atomic<int64_t> m_refs{1};
    TBlocoNos* m_blocos = nullptr;
    char* m_livre = nullptr;
    char* m_fim = nullptr;
    TBlocoDados* m_dados = nullptr;
    char* m_dadoLivre = nullptr;
    char* m_dadoFim = nullptr;
};

namespace {

void DevolverAoBloco(TBlocoNos* bloco, int64_t quantos)
{
    if (bloco->contador.fetch_sub(quantos, std::memory_order_acq_rel) == quantos) {
        TArenaNos* arena = bloco->arena;
        bloco->~TBlocoNos();
        std::free(bloco);
        g_blocosDeNos.fetch_sub(1, std::memory_order_relaxed);
        if (arena) arena->Unref();
    }
}

void ContarExtraDaArena(TArenaNos* arena, int64_t n) noexcept
{
    if (arena) arena->extras.fetch_add(n, std::memory_order_relaxed);
}

void DescontarPendentesDaThread()
{
    t_corteNos.DescontarPendentes();
}

} // namespace

void* AlocarNoNo(TArenaNos* arena, size_t tamanho)
{
    if (arena) return arena->Dados(tamanho);
    void* p = std::malloc(tamanho ? tamanho : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void LiberarDoNo(TArenaNos* arena, void* p) noexcept
{
    // o que é da arena sai com ela
    if (!arena) std::free(p);
}

void* TDoxXmlNode::operator new(size_t tamanho)
{
    const size_t passo = PassoDoNo(tamanho);
    TCorteNos& c = t_corteNos;
    if (size_t(c.fim - c.livre) < passo) {
        c.Aposentar();
        void* memoria = std::malloc(TAMANHO_BLOCO_NOS);
        if (!memoria) throw std::bad_alloc();
        c.bloco = new (memoria) TBlocoNos;
        g_blocosDeNos.fetch_add(1, std::memory_order_relaxed);
        c.livre = static_cast<char*>(memoria) + INICIO_BLOCO;
        c.fim = static_cast<char*>(memoria) + TAMANHO_BLOCO_NOS;
        c.cortados = 0;
    }
    char* p = c.livre;
    c.livre += passo;
    ++c.cortados;
    *reinterpret_cast<TBlocoNos**>(p) = c.bloco;
    return p + CABECALHO_NO;
}

// Construtor que falhou.
void TDoxXmlNode::operator delete(void* p) noexcept
{
    if (p) t_corteNos.Liberado(BlocoDe(p));
}

void TDoxXmlNode::operator delete(TDoxXmlNode* p, std::destroying_delete_t) noexcept
{
    TBlocoNos* bloco = BlocoDe(p);
    // Um nó solto da arena sai da conta só depois de descontado do bloco: o
    // documento que vê a conta zerada pode então devolver os blocos.
    TArenaNos* arena = p->m_solto ? bloco->arena : nullptr;
    if (arena) arena->Ref();
    p->~TDoxXmlNode();
    t_corteNos.Liberado(bloco);
    if (arena) {
        t_corteNos.DescontarPendentes();
        arena->soltosLiberados.fetch_add(1, std::memory_order_release);
        arena->Unref();
    }
}

inline TArenaNos* TDoxXmlNode::Arena() const
{
    return Montado() ? BlocoDe(this)->arena : nullptr;
}

inline bool TDoxXmlNode::ArenaViva() const
{
    const TArenaNos* arena = Arena();
    return arena && !arena->aposentada.load(std::memory_order_relaxed);
}

inline void TDoxXmlNode::Anexado(TDoxXmlNode* filho, TArenaNos* destino)
{
    if (!destino) return;
    if (filho->Arena() != destino) {
        destino->misturado = true;
    } else if (filho->m_solto) {
        filho->m_solto = false;
        --destino->soltos;
    }
}

inline std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::NovoNo(TDoxXmlNode::TForma forma, std::string_view valor)
{
    TArenaNos* arena = ArenaAtual();
    void* memoria = arena->CortarNo(sizeof(TDoxXmlNode));
    TDoxXmlNode* no;
    try {
        no = ::new (memoria) TDoxXmlNode(this, forma, valor, arena);
    } catch (...) {
        t_corteNos.Liberado(BlocoDe(memoria));
        throw;
    }
    no->m_solto = true;
    ++arena->soltos;
    return std::unique_ptr<TDoxXmlNode>(no);
}

[[gnu::always_inline]] inline std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::NovoElemento(const QString& nome)
{
    // o mesmo que NovoNo, com o nó criado vazio (o construtor não falha) e o
    // nome escrito direto nele
    TArenaNos* arena = ArenaAtual();
    TDoxXmlNode* no = ::new (arena->CortarNo(sizeof(TDoxXmlNode))) TDoxXmlNode(this, TDoxXmlNode::TForma::Elemento);
    no->m_solto = true;
    ++arena->soltos;
    std::unique_ptr<TDoxXmlNode> e(no);
    NomeDoElemento(no->m_valor, nome, arena);
    return e;
}

inline TArenaNos* TDoxXmlDocument::ArenaAtual()
{
    if (!m_arena) m_arena = new TArenaNos;
    return m_arena;
}

TDoxXmlDocument::TGrupoGravado::TGrupoGravado(TDoxXmlDocument& documento)
    : m_documento(documento), m_principal(documento.ArenaAtual()), m_grupo(new TArenaNos)
{
    m_documento.m_arena = m_grupo;
}

TDoxXmlDocument::TGrupoGravado::~TGrupoGravado()
{
    if (!m_grupo) return;
    if (m_documento.m_arena != m_grupo) {
        // o documento foi limpo no meio do grupo: a arena do grupo já saiu
        // com a raiz
        if (!m_documento.m_arena) m_documento.m_arena = m_principal;
        return;
    }
    // o documento volta à sua arena; a do grupo sai inteira, ou cada bloco
    // com o último nó dele que ainda viver fora do grupo
    m_documento.m_arena = m_principal;
    m_grupo->Encerrar();
}

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::TGrupoGravado::Gravar(std::unique_ptr<TDoxXmlNode> no)
{
    if (!no || !m_grupo || no->m_forma != TDoxXmlNode::TForma::Elemento || no->m_document != &m_documento
        || m_documento.m_arena != m_grupo)
        return no;
    // Cópia em nós da subárvore (da arena atual do documento), para o que
    // sai da forma simples da gravação: pela árvore da libxml2, como a cópia
    // de um nó lido.
    auto copiaMontada = [this](const TDoxXmlNode& no) {
        xmlNodePtr x = no.Materializar(m_documento.m_doc);
        std::unique_ptr<TDoxXmlNode> copia;
        try {
            copia = TDoxXmlNode::Copiar(&m_documento, x);
        } catch (...) {
            xmlFreeNode(x);
            throw;
        }
        xmlFreeNode(x);
        return copia;
    };
    // O nó gravado (ou, fora da forma simples, uma cópia da subárvore em nós)
    // vem da arena do documento; a do grupo fica livre para sair inteira.
    m_documento.m_arena = m_principal;
    std::unique_ptr<TDoxXmlNode> gravado;
    try {
        gravado = m_documento.NoGravado(*no);
        if (!gravado) gravado = copiaMontada(*no);
    } catch (...) {
        m_documento.m_arena = m_grupo;
        throw;
    }
    m_documento.m_arena = m_grupo;
    TArenaNos* grupo = m_grupo;
    if (no->Arena() == grupo && no->m_solto && !grupo->misturado
        && grupo->soltos - 1 == grupo->soltosLiberados.load(std::memory_order_acquire)) {
        // todo nó vivo do grupo é da subárvore gravada: sai com a arena, sem
        // visitar os nós; os nós criados daqui em diante vêm do documento
        (void)no.release();
        m_grupo = nullptr;
        m_documento.m_arena = m_principal;
        grupo->Largar();
    } else {
        no.reset();
    }
    return gravado;
}

void TDoxXmlDocument::LiberarRaiz()
{
    if (!m_arena) {
        m_root.reset();
        return;
    }
    TArenaNos* arena = m_arena;
    m_arena = nullptr;
    if (m_root && m_root->Arena() == arena && arena->SoNaArvore()) {
        // a árvore inteira é da arena: sai com ela, sem visitar os nós; o
        // espaço dos itens, que ninguém mais usa, fica para a próxima
        // gravação desta thread
        if (TItensGravados* itens = arena->itens.get()) {
            TEspacoTexto& proximo = t_textoGravado;
            if (!proximo.dados && itens->espaco.dados && itens->espaco.bytes.isDetached()
                && itens->espaco.capacity() <= kEspacoGuardado)
                proximo.TomarDe(itens->espaco);
        }
        (void)m_root.release();
        arena->Largar();
        return;
    }
    m_root.reset();
    arena->Encerrar();
}
#endif

// ---------------------------------------------------------------- nó

void TTextoNo::Crescer(const char* p, size_t n, TArenaNos* arena)
{
    // o tamanho cabe em 31 bits (um texto de nó de 2 GB não é XML fiscal)
    const size_t atual = size();
    const size_t preciso = atual + n;
    if (preciso >= EXTERNO / 2) throw std::bad_alloc();
    size_t nova = Externo() ? Capacidade() * 2 : CAPACIDADE_INTERNA * 2;
    if (nova < preciso) nova = preciso;
    char* d = static_cast<char*>(AlocarNoNo(arena, nova + 1));
    std::memcpy(d, data(), atual);
    if (n) std::memcpy(d + atual, p, n);
    d[preciso] = 0;
    if (Externo()) LiberarDoNo(arena, Ponteiro());
    std::memcpy(m_b, &d, sizeof(d));
    GuardarTamanho(uint32_t(preciso));
    const uint32_t capacidade = uint32_t(nova) | EXTERNO;
    std::memcpy(m_b + 12, &capacidade, 4);
}

TDoxXmlNode::TDoxXmlNode(TDoxXmlDocument* document, _xmlNode* xmlNode)
{
    if (!document) throw EDoxXmlException(QStringLiteral("XmlDocument não pode ser nulo."));
    if (!xmlNode) throw EDoxXmlException(QStringLiteral("XmlNode não pode ser nulo."));
    m_document = document;
    m_node = xmlNode;
    Envolver();
}

TDoxXmlNode::TDoxXmlNode(TDoxXmlDocument* document, TForma forma, std::string_view valor, TArenaNos* arena)
    : m_document(document), m_forma(forma), m_valor(valor.data(), valor.size(), arena)
{
}

namespace {

// Envolve a declaração ou o atributo da libxml2 e o põe na lista. O envoltório
// vem do new global e o delete destrutivo da classe o devolve com o delete
// global (só os montados vão para a arena); o GCC otimizado casa o new e o
// delete pelo nome das funções e acusa um par trocado que não existe.
template <class T, class Lista, class Xml>
T* AdicionarEnvolto(Lista& lista, TDoxXmlNode* node, Xml* xml)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
    return lista.Add(std::make_unique<T>(node, xml));
#pragma GCC diagnostic pop
}

} // namespace

void TDoxXmlNode::Envolver()
{
    if (!TemEstrutura(m_node)) return;
    for (xmlNsPtr ns = m_node->nsDef; ns; ns = ns->next)
        AdicionarEnvolto<TDoxXmlNamespace>(Extras().namespaces, this, ns);
    for (xmlNodePtr filho = m_node->children; filho; filho = filho->next)
        m_children.Add(std::make_unique<TDoxXmlNode>(m_document, filho));
    for (xmlAttrPtr a = m_node->properties; a; a = a->next)
        if (a->type == XML_ATTRIBUTE_NODE)
            AdicionarEnvolto<TDoxXmlAttribute>(Extras().attributes, this, a);
}

TDoxXmlNode::~TDoxXmlNode()
{
    if (!m_textoProprio)
        if (const TDoxXmlNode* ultimo = m_children.Ultima()) TDoxXMLNodeList::Trazer(ultimo);
    if (m_node) Liberar();
    LiberarExtras();
    if (m_textoProprio) {
        if (m_texto.Externo()) m_texto.Liberar(Arena());
        m_texto.~TTextoNo();
    } else {
        m_children.~TDoxXMLNodeList();
    }
    if (m_valor.Externo()) m_valor.Liberar(Arena());
}

const TDoxXmlNode::TExtras& TDoxXmlNode::ExtrasOuVazio() const
{
    // listas vazias de quem não tem atributos nem declarações (só leitura)
    static const TExtras* const vazio = new TExtras;
    return m_extras ? *m_extras : *vazio;
}

void TDoxXmlNode::CriarExtras()
{
    // na memória do nó, como os textos: a arena do documento (liberada com
    // ela) ou, sem arena, o sistema
    m_extras = ::new (AlocarNoNo(Arena(), sizeof(TExtras))) TExtras;
}

void TDoxXmlNode::LiberarExtras() noexcept
{
    if (!m_extras) return;
    m_extras->~TExtras();
    LiberarDoNo(Arena(), m_extras);
    m_extras = nullptr;
}

void TDoxXmlNode::Liberar()
{
    if (!m_node) return;
    // A subárvore sai da libxml2 de uma vez; os invólucros de dentro só
    // são desligados e apagados (liberar nó a nó custava uma desvinculação
    // por nó).
    xmlNodePtr no = m_node;
    Soltar();
    xmlUnlinkNode(no);
    xmlFreeNode(no);
}

void TDoxXmlNode::Soltar()
{
    // Numa passada só: cada invólucro de dentro é desligado e apagado logo
    // (o destrutor dele já não acha nó a liberar).
    m_node = nullptr;
    if (m_extras) {
        for (auto* a : m_extras->attributes) a->m_attr = nullptr;
        for (auto* ns : m_extras->namespaces) ns->m_ns = nullptr;
    }
    while (TDoxXmlNode* ultimo = m_children.Ultima()) {
        ultimo->Soltar();
        m_children.TirarUltima();
    }
    LiberarExtras();
}

void TDoxXmlNode::DefinirDocumento(TDoxXmlDocument* documento)
{
    m_document = documento;
    if (m_textoProprio) return;
    for (auto* filho : m_children) filho->DefinirDocumento(documento);
}

namespace {
thread_local quint64 t_nomesEmTexto = 0;
} // namespace

quint64 TDoxXmlNode::NomesEmTexto()
{
    return t_nomesEmTexto;
}

QString TDoxXmlNode::Name() const
{
    ++t_nomesEmTexto;
    if (Montado()) {
        AbrirGravado();
        if (m_forma == TForma::Elemento) return DeUtf8(std::string_view(m_valor.data(), m_valor.size()));
        return m_forma == TForma::Texto ? QStringLiteral("text") : QString();
    }
    if (!m_node) return QString();
    QString nome = DeXml(m_node->name);
    if (m_node->type == XML_ELEMENT_NODE && m_node->ns && m_node->ns->prefix
        && !nome.contains(QLatin1Char(':')))
        nome = DeXml(m_node->ns->prefix) + QLatin1Char(':') + nome;
    return nome;
}

QString TDoxXmlNode::LocalName() const
{
    const QString nome = Name();
    const int p = nome.indexOf(QLatin1Char(':'));
    return p >= 0 ? nome.mid(p + 1) : nome;
}

namespace {
// O nome local (depois do primeiro ":") em UTF-8 comparado com o pedido:
// 1 igual, 0 diferente, -1 quando o nome tem caractere fora do ASCII (quem
// pergunta compara pelo texto).
int NomeLocalAscii(std::string_view n, const QString& nome)
{
    const size_t p = n.find(':');
    if (p != std::string_view::npos) n.remove_prefix(p + 1);
    for (const char c : n)
        if (uchar(c) >= 0x80) return -1;
    // ASCII: um caractere, um byte
    if (n.size() != size_t(nome.size())) return 0;
    const QChar* q = nome.constData();
    for (size_t i = 0; i < n.size(); ++i)
        if (q[i].unicode() != char16_t(uchar(n[i]))) return 0;
    return 1;
}
} // namespace

bool TDoxXmlNode::TemNomeLocal(const QString& nome) const
{
    int igual = -1;
    if (Montado()) {
        AbrirGravado();
        if (m_forma == TForma::Elemento)
            igual = NomeLocalAscii(std::string_view(m_valor.data(), m_valor.size()), nome);
        else
            return nome == (m_forma == TForma::Texto ? QLatin1String("text") : QLatin1String());
    } else if (m_node && m_node->name) {
        // o nome da libxml2 já vem sem o prefixo do namespace (Name o põe na
        // frente só quando o nome não tem ":")
        igual = NomeLocalAscii(reinterpret_cast<const char*>(m_node->name), nome);
    }
    if (igual >= 0) return igual == 1;
    return LocalName() == nome;
}

QString TDoxXmlNode::Content() const
{
    if (Montado()) {
        AbrirGravado();
        if (m_forma != TForma::Elemento) return DeUtf8(std::string_view(m_valor.data(), m_valor.size()));
        std::string texto;
        JuntarConteudo(texto);
        return DeUtf8(texto);
    }
    if (!m_node) return QString();
    return TomarXml(xmlNodeGetContent(m_node));
}

void TDoxXmlNode::JuntarConteudo(std::string& saida) const
{
    AbrirGravado();
    if (m_forma != TForma::Elemento) {
        saida.append(m_valor.data(), m_valor.size());
        return;
    }
    if (m_textoProprio) {
        saida.append(m_texto.data(), m_texto.size());
        return;
    }
    for (const TDoxXmlNode* f : m_children) f->JuntarConteudo(saida);
}

void TDoxXmlNode::SetContent(const QString& valor)
{
    if (valor.isEmpty()) return;
    if (Montado()) {
        AbrirGravado();
        const std::string texto = ParaUtf8(valor);
        if (m_forma != TForma::Elemento) {
            m_valor.append(texto.data(), texto.size(), Arena());
            return;
        }
        AcrescentarTexto(texto);
        return;
    }
    if (!m_node) return;
    const TUtf8 utf8(valor);
    if (m_node->type != XML_ELEMENT_NODE) {
        // nó de texto, CDATA ou comentário: o texto é acrescentado ao dele
        xmlNodeAddContentLen(m_node, utf8.X(), utf8.Tamanho());
        return;
    }
    xmlNodePtr novo = xmlNewDocTextLen(m_node->doc, utf8.X(), utf8.Tamanho());
    if (!novo) return;
    auto w = std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(m_document, novo));
    AppendChild(std::move(w));
}

void TDoxXmlNode::SetContentUtf8(const char* texto, size_t tamanho)
{
    if (!Montado()) {
        SetContent(QString::fromUtf8(texto, qsizetype(tamanho)));
        return;
    }
    if (tamanho == 0) return;
    AbrirGravado();
    // como em ParaUtf8: o que vem depois de um caractere nulo não conta
    if (const void* nulo = std::memchr(texto, 0, tamanho)) tamanho = size_t(static_cast<const char*>(nulo) - texto);
    if (m_forma != TForma::Elemento) {
        m_valor.append(texto, tamanho, Arena());
        return;
    }
    AcrescentarTexto(std::string_view(texto, tamanho));
}

void TDoxXmlNode::AcrescentarTexto(std::string_view texto)
{
    if (m_textoProprio || m_children.Count() == 0) {
        // só texto até aqui: fica no próprio elemento (textos seguidos se
        // fundem, como no nó de texto)
        if (m_textoProprio) {
            m_texto.append(texto.data(), texto.size(), Arena());
        } else {
            ComecarTextoProprio();
            if (!m_texto.AssignCurto(texto.data(), texto.size())) m_texto.assign(texto.data(), texto.size(), Arena());
        }
        m_textoLimpo = false;
        return;
    }
    AppendChild(NovoFilho(TForma::Texto, texto));
}

void TDoxXmlNode::Desdobrar()
{
    if (!m_textoProprio) return;
    std::unique_ptr<TDoxXmlNode> no = NovoFilho(TForma::Texto, std::string_view(m_texto.data(), m_texto.size()));
    TArenaNos* arena = Arena();
    Anexado(no.get(), arena);
    // o espaço do texto volta a ser o da lista
    if (m_texto.Externo()) m_texto.Liberar(arena);
    m_texto.~TTextoNo();
    ::new (&m_children) TDoxXMLNodeList();
    m_textoProprio = false;
    m_textoLimpo = false;
    m_children.Add(std::move(no), arena);
}

void TDoxXmlNode::Reler()
{
    // O texto sai de m_valor (ou do espaço dos itens), que passa a guardar o
    // nome: lido de uma cópia.
    std::string texto;
    if (TArenaNos::Adiantado(*this)) {
        texto.assign(TArenaNos::TextoAdiantado(*this));
        TArenaNos::Desligar(*this);
    } else {
        texto.assign(m_valor.data(), m_valor.size());
    }
    m_forma = TForma::Elemento;
    m_profundidadeGravada = 0;
    const char* p = texto.data();
    LerElementoGravado(p, p + texto.size());
}

void TDoxXmlNode::LerElementoGravado(const char*& p, const char* fim)
{
    // O texto é o que a gravação deu a uma subárvore na forma simples: nomes
    // sem prefixo, atributos ' nome="valor"' sem entidades, textos só com
    // &amp; &lt; &gt;, nenhum elemento vazio, CDATA ou declaração.
    auto ate = [&](char c) {
        const char* i = p;
        while (p < fim && *p != c) ++p;
        return std::string_view(i, size_t(p - i));
    };
    ++p; // '<'
    const char* inicioNome = p;
    while (p < fim && *p != ' ' && *p != '>') ++p;
    TArenaNos* arena = Arena();
    m_valor.assign(inicioNome, size_t(p - inicioNome), arena);
    while (p < fim && *p == ' ') {
        ++p;
        const std::string_view nome = ate('=');
        p += 2; // '="'
        const std::string_view valor = ate('"');
        ++p;
        Extras().attributes.Add(TDoxXmlAttribute::Montado(this, nome, valor, arena), arena);
    }
    ++p; // '>'
    std::string texto;
    while (p < fim) {
        if (*p == '<') {
            if (p + 1 < fim && p[1] == '/') {
                ate('>');
                ++p;
                return;
            }
            std::unique_ptr<TDoxXmlNode> filho = NovoFilho(TForma::Elemento, {});
            filho->LerElementoGravado(p, fim);
            AppendChild(std::move(filho));
            continue;
        }
        texto.clear();
        while (p < fim && *p != '<') {
            if (*p == '&') {
                const std::string_view entidade = ate(';');
                texto += entidade == "&lt" ? '<' : entidade == "&gt" ? '>' : '&';
                ++p;
            } else {
                texto += *p++;
            }
        }
        AcrescentarTexto(texto);
    }
}

void TDoxXmlNode::ComecarTextoProprio() noexcept
{
    // a lista está vazia (quem chama confere): nada a liberar além dela
    m_children.~TDoxXMLNodeList();
    ::new (&m_texto) TTextoNo();
    m_textoProprio = true;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlNode::NovoFilho(TForma forma, std::string_view valor)
{
    if (ArenaViva()) return m_document->NovoNo(forma, valor);
    // O documento pode já não existir: o nó vem dos blocos da thread e os
    // textos dele, do sistema (o que vive enquanto o nó viver).
    return std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(m_document, forma, valor, nullptr));
}

TDoxXmlNode* TDoxXmlNode::AddCDATA(const QString& texto)
{
    if (!m_node && !Montado()) return nullptr;
    AbrirGravado();
    if (texto.contains(QStringLiteral("]]>"))) {
        SetContent(texto);
        const TDoxXMLNodeList& filhos = Children();
        return filhos.Count() ? filhos.Items(filhos.Count() - 1) : nullptr;
    }
    if (Montado()) return AppendChild(NovoFilho(TForma::CDATA, ParaUtf8(texto)));
    return AppendChild(m_document->CreateCDATA(texto));
}

QString TDoxXmlNode::OuterXml() const
{
    if (Montado()) {
        TEspacoTexto texto;
        TSaidaXml saida(texto);
        Gravar(saida, false, true);
        return DeUtf8(saida.Texto());
    }
    if (!m_node) return QString();
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return QString();
    QString r;
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    if (ctx) {
        xmlSaveTree(ctx, m_node);
        xmlSaveClose(ctx);
        r = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    }
    xmlBufferFree(buf);
    return r;
}

QString TDoxXmlNode::OuterXmlComNameSpace() const
{
    if (Montado() || !m_node || m_node->type != XML_ELEMENT_NODE) return OuterXml();
    // A cópia solta, sem pai, recebe no próprio elemento as declarações dos
    // namespaces que usa e que vinham de cima.
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc) return OuterXml();
    QString r;
    xmlNodePtr copia = xmlDocCopyNode(m_node, doc, 1);
    if (copia) {
        xmlDocSetRootElement(doc, copia);
        xmlBufferPtr buf = xmlBufferCreate();
        if (buf) {
            xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
            if (ctx) {
                xmlSaveTree(ctx, copia);
                xmlSaveClose(ctx);
                r = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
            }
            xmlBufferFree(buf);
        }
    }
    xmlFreeDoc(doc);
    return copia ? r : OuterXml();
}

TDoxXmlNode* TDoxXmlNode::AddChild(const QString& nome, const QString& ns, const QString& prefixo)
{
    if (Montado()) {
        AbrirGravado();
        std::unique_ptr<TDoxXmlNode> e =
            ComUtf8(nome, [&](std::string_view n) { return NovoFilho(TForma::Elemento, n); });
        if (!ns.isEmpty()) e->SetNamespace(ns, prefixo);
        return AppendChild(std::move(e));
    }
    return AppendChild(m_document->CreateElement(nome, ns, prefixo));
}

TDoxXmlNode* TDoxXmlNode::AppendChild(std::unique_ptr<TDoxXmlNode> filho)
{
    TDoxXmlNode* f = filho.get();
    // os escritores anexam muitos nulos (campos que não saem)
    if (!f) return nullptr;
    if (m_forma == TForma::Elemento && !m_textoProprio
        && (f->m_forma == TForma::Elemento || f->m_forma == TForma::Gravado) && f->m_document == m_document) {
        // o caso dos escritores: elemento montado num elemento montado do
        // mesmo documento (o que o caminho abaixo faz, sem as outras perguntas)
        TArenaNos* arena = Arena();
        Anexado(f, arena);
        return m_children.Add(std::move(filho), arena);
    }
    return AnexarGeral(std::move(filho));
}

TDoxXmlNode* TDoxXmlNode::AnexarGeral(std::unique_ptr<TDoxXmlNode> filho)
{
    if (!filho || (!filho->m_node && !filho->Montado())) return nullptr;
    if (Montado()) {
        AbrirGravado();
        Desdobrar();
        // Nó da libxml2 (de um documento lido) entra como cópia montada.
        if (!filho->Montado()) filho = Copiar(m_document, filho->m_node);
        if (!filho) return nullptr;
        if (filho->m_forma == TForma::Texto) {
            // Texto seguido de texto vira um nó só, como na libxml2.
            if (m_forma == TForma::Texto) {
                m_valor.append(filho->m_valor.data(), filho->m_valor.size(), Arena());
                return nullptr;
            }
            TDoxXmlNode* ultimo = m_children.Ultima();
            if (ultimo && ultimo->m_forma == TForma::Texto) {
                ultimo->m_valor.append(filho->m_valor.data(), filho->m_valor.size(), ultimo->Arena());
                return ultimo;
            }
        }
        if (m_forma != TForma::Elemento) return nullptr;
        if (filho->m_document != m_document) filho->DefinirDocumento(m_document);
        TArenaNos* arena = Arena();
        Anexado(filho.get(), arena);
        return m_children.Add(std::move(filho), arena);
    }
    if (!m_node) return nullptr;
    // Nó montado anexado a um documento lido: vira nó da libxml2.
    if (filho->Montado()) filho = std::make_unique<TDoxXmlNode>(m_document, filho->Materializar(m_node->doc));
    xmlNodePtr original = filho->m_node;
    xmlNodePtr anexado = xmlAddChild(m_node, original);
    if (!anexado) return nullptr; // continua do chamador; o unique_ptr o libera
    if (anexado != original) {
        // texto fundido com o último filho de texto: a libxml2 já liberou o nó
        filho->m_node = nullptr;
        for (auto* n : m_children)
            if (n->m_node == anexado) return n;
        return nullptr;
    }
    // Só uma subárvore vinda de outro documento precisa ser percorrida: a
    // escrita monta de baixo para cima, e percorrer a cada anexação refazia
    // o caminho de todos os níveis de baixo.
    if (filho->m_document != m_document) filho->DefinirDocumento(m_document);
    return m_children.Add(std::move(filho));
}

TDoxXmlAttribute* TDoxXmlNode::SetAttribute(const QString& nome, const QString& valor)
{
    if (Montado()) {
        AbrirGravado();
        if (m_forma != TForma::Elemento) throw EDoxXmlException(QStringLiteral("Erro ao adicionar atributo"));
        const std::string n = ParaUtf8(nome);
        const std::string v = ParaUtf8(valor);
        for (auto* w : Extras().attributes)
            if (w->m_nome == n) {
                w->m_valor.assign(v.data(), v.size(), w->m_arena);
                return w;
            }
        TArenaNos* arena = Arena();
        return Extras().attributes.Add(TDoxXmlAttribute::Montado(this, n, v, arena), arena);
    }
    xmlAttrPtr a = nullptr;
    if (m_node && m_node->type == XML_ELEMENT_NODE)
        a = xmlSetProp(m_node, TUtf8(nome).X(), TUtf8(valor).X());
    if (!a) throw EDoxXmlException(QStringLiteral("Erro ao adicionar atributo"));
    for (auto* w : Extras().attributes)
        if (w->XmlAttr() == a) return w;
    return AdicionarEnvolto<TDoxXmlAttribute>(Extras().attributes, this, a);
}

TDoxXmlNamespace* TDoxXmlNode::SetNamespace(const QString& uri, const QString& prefixo)
{
    if (uri.trimmed().isEmpty())
        throw EDoxXmlException(QStringLiteral("Erro Namespace não pode ser vazio ou nulo"));
    if (Montado()) {
        AbrirGravado();
        const std::string u = ParaUtf8(uri);
        const std::string p = ParaUtf8(prefixo.trimmed());
        bool aceito = m_forma == TForma::Elemento && !(p == "xml" && u == XML_NS_XML);
        for (auto* d : Namespaces())
            if (d->m_prefixo == p) aceito = false;
        if (!aceito) throw EDoxXmlException(QStringLiteral("Erro ao adicionar namespace"));
        TArenaNos* arena = Arena();
        return Extras().namespaces.Add(TDoxXmlNamespace::Montado(this, u, p, arena), arena);
    }
    const QByteArray u = uri.toUtf8();
    const QByteArray p = prefixo.trimmed().toUtf8();
    xmlNsPtr ns = nullptr;
    if (m_node && m_node->type == XML_ELEMENT_NODE)
        ns = xmlNewNs(m_node, reinterpret_cast<const xmlChar*>(u.constData()),
                      p.isEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(p.constData()));
    if (!ns) throw EDoxXmlException(QStringLiteral("Erro ao adicionar namespace"));
    return AdicionarEnvolto<TDoxXmlNamespace>(Extras().namespaces, this, ns);
}

namespace {

// 16 bytes de uma vez (quem chama garante o espaço nos dois lados).
[[gnu::always_inline]] inline void Copiar16(char* d, const char* p)
{
    char t[16];
    std::memcpy(t, p, 16);
    std::memcpy(d, t, 16);
}

// Nome simples (ASCII, sem prefixo: o que a leitura do texto gravado aceita)
// de até 15 bytes guardado no próprio nó, onde há sempre 16 bytes para ler.
[[gnu::always_inline]] inline bool NomeCurtoSimples(const char* p, size_t n)
{
    const char c = p[0];
    if (n == 0 || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) return false;
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // (v - inicio), sem sinal, até a largura da faixa: a subtração com
    // saturação dá zero
    auto faixa = [&v](__m128i x, char inicio, char largura) {
        const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(inicio));
        return _mm_cmpeq_epi8(_mm_subs_epu8(d, _mm_set1_epi8(largura)), _mm_setzero_si128());
    };
    __m128i ok = faixa(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 25); // letra
    ok = _mm_or_si128(ok, faixa(v, '0', 9));
    ok = _mm_or_si128(ok, faixa(v, '-', 1)); // "-" e "."
    ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
    const unsigned quer = (1u << n) - 1u;
    return (unsigned(_mm_movemask_epi8(ok)) & quer) == quer;
#else
    return TXmlTextoGravado::NomeSimples(QByteArrayView(p, qsizetype(n)));
#endif
}

} // namespace

// O campo comum, <nome>texto</nome>, com nome e texto curtos (guardados no
// próprio nó, onde há sempre 16 bytes para ler) e sem o que virar entidade:
// cada pedaço vai com uma cópia de 16 bytes. false: não é esse o caso, nada
// foi gravado.
[[gnu::always_inline]] inline bool TDoxXmlNode::GravarCampoCurto(TSaidaXml& saida) const
{
    if (m_forma != TForma::Elemento || !m_textoProprio || m_valor.Externo() || m_texto.Externo() || !SemExtras())
        return false;
    const size_t nn = m_valor.size();
    const size_t nt = m_texto.size();
    if (!m_textoLimpo && TemEspecialNoTexto(m_texto.data(), nt)) return false;
    if (!NomeCurtoSimples(m_valor.data(), nn)) ++saida.foraDaForma;
    // o último pedaço de 16 começa em 2 + nn + 1 + nt + 2: até 51 bytes
    char* w = saida.Abrir(2 * nn + nt + 5, 2 * 16 + 19);
    w[0] = '<';
    Copiar16(w + 1, m_valor.data());
    w += 1 + nn;
    w[0] = '>';
    Copiar16(w + 1, m_texto.data());
    w += 1 + nt;
    w[0] = '<';
    w[1] = '/';
    Copiar16(w + 2, m_valor.data());
    w[2 + nn] = '>';
    return true;
}

void TDoxXmlNode::Gravar(TSaidaXml& saida, bool abreviarVazio, bool referenciasNoAtributo) const
{
    if (GravarCampoCurto(saida)) return;
    switch (m_forma) {
    case TForma::Texto:
        if (m_valor.empty()) ++saida.vazios;
        EscaparTexto(saida, std::string_view(m_valor.data(), m_valor.size()));
        return;
    case TForma::CDATA:
        ++saida.soForaDoAssinado;
        GravarCDATA(saida, m_valor);
        return;
    case TForma::Elemento: break;
    case TForma::Arvore: ++saida.foraDaForma; return;
    case TForma::Gravado:
        if (referenciasNoAtributo) {
            // o texto guardado tem os atributos em UTF-8, sem referências
            AbrirGravado();
            Gravar(saida, abreviarVazio, referenciasNoAtributo);
            return;
        }
        if (TArenaNos::Adiantado(*this)) {
            const std::string_view texto = TArenaNos::TextoAdiantado(*this);
            saida.append(texto.data(), texto.size());
        } else {
            saida.append(m_valor.data(), m_valor.size());
        }
        if (saida.profundidade + m_profundidadeGravada > saida.profundidadeMaxima)
            saida.profundidadeMaxima = saida.profundidade + m_profundidadeGravada;
        return;
    }
    const std::string_view nome(m_valor.data(), m_valor.size());
    if (!(m_valor.Externo() ? TXmlTextoGravado::NomeSimples(QByteArrayView(nome.data(), qsizetype(nome.size())))
                            : NomeCurtoSimples(nome.data(), nome.size())))
        ++saida.foraDaForma;
    const bool semExtras = SemExtras();
    if (m_textoProprio && semExtras) {
        // o campo comum: <nome>texto</nome>, de uma vez quando o texto não
        // tem o que virar entidade
        const size_t nt = m_texto.size();
        if (m_textoLimpo || !TemEspecialNoTexto(m_texto.data(), nt)) {
            char* w = saida.Abrir(2 * nome.size() + nt + 5);
            *w++ = '<';
            TSaidaXml::CopiarCurto(w, nome.data(), nome.size());
            w += nome.size();
            *w++ = '>';
            TSaidaXml::CopiarCurto(w, m_texto.data(), nt);
            w += nt;
            *w++ = '<';
            *w++ = '/';
            TSaidaXml::CopiarCurto(w, nome.data(), nome.size());
            w[nome.size()] = '>';
            return;
        }
        char* w = saida.Abrir(nome.size() + 2);
        *w++ = '<';
        TSaidaXml::CopiarCurto(w, nome.data(), nome.size());
        w[nome.size()] = '>';
        EscaparTexto(saida, std::string_view(m_texto.data(), m_texto.size()));
        Fechar(saida, nome);
        return;
    }
    saida += '<';
    saida += nome;
    if (!semExtras) {
        // o que a leitura do texto gravado recusaria dentro do assinado conta à
        // parte na abertura de um filho da raiz (que pode ser o assinado)
        uint32_t& soFora = saida.profundidade == 1 ? saida.daAberturaDoFilho : saida.soForaDoAssinado;
        int declaracoes = 0;
        for (const TDoxXmlNamespace* ns : Namespaces()) {
            if (ns->m_prefixo == "xml") continue; // já declarado em todo documento
            const bool simples = ns->m_prefixo.empty()
                && TXmlTextoGravado::UriSimples(QByteArrayView(ns->m_uri.data(), qsizetype(ns->m_uri.size())));
            if (++declaracoes > 1 || !simples) ++saida.foraDaForma;
            ++soFora;
            if (ns->m_prefixo.empty()) {
                saida += " xmlns=";
            } else {
                saida += " xmlns:";
                saida += ns->m_prefixo.view();
                saida += '=';
            }
            AspasNamespace(saida, ns->m_uri.view());
        }
        if (Attributes().Count() > 16) ++saida.foraDaForma;
        std::string_view anterior;
        bool primeiro = true;
        for (const TDoxXmlAttribute* a : Attributes()) {
            const std::string_view nomeAtributo = a->m_nome.view();
            // um "xmlns" posto como atributo é lido como declaração
            if (!TXmlTextoGravado::NomeSimples(QByteArrayView(nomeAtributo.data(), qsizetype(nomeAtributo.size())))
                || nomeAtributo == "xmlns")
                ++saida.foraDaForma;
            if (!primeiro) {
                const int ordem = anterior.compare(nomeAtributo);
                if (ordem == 0) ++saida.foraDaForma;
                else if (ordem > 0) ++soFora;
            }
            primeiro = false;
            anterior = nomeAtributo;
            saida += ' ';
            saida += nomeAtributo;
            saida += "=\"";
            EscaparAtributo(saida, a->m_valor, referenciasNoAtributo);
            saida += '"';
        }
    }
    if (m_textoProprio) {
        saida += '>';
        EscaparTexto(saida, std::string_view(m_texto.data(), m_texto.size()));
        Fechar(saida, nome);
        return;
    }
    if (m_children.Count() == 0) {
        ++saida.vazios;
        if (abreviarVazio) {
            ++saida.foraDaForma;
            saida += "/>";
        } else {
            saida += '>';
            Fechar(saida, nome);
        }
        return;
    }
    saida += '>';
    if (++saida.profundidade > saida.profundidadeMaxima) saida.profundidadeMaxima = saida.profundidade;
    if (saida.profundidade == 1 && saida.filhosDaRaiz) {
        // a raiz: onde fica cada filho e se há, abaixo da abertura dele, algo
        // que a leitura do texto recusaria dentro do assinado
        for (const TDoxXmlNode* f : m_children) {
            TFilhoGravado marca;
            marca.ini = int64_t(saida.Tamanho());
            marca.elemento = f->m_forma == TForma::Elemento || f->m_forma == TForma::Gravado;
            const uint32_t antes = saida.soForaDoAssinado;
            if (!f->GravarCampoCurto(saida)) f->Gravar(saida, abreviarVazio, referenciasNoAtributo);
            marca.fim = int64_t(saida.Tamanho());
            marca.limpo = saida.soForaDoAssinado == antes;
            saida.filhosDaRaiz->push_back(marca);
        }
    } else {
        for (const TDoxXmlNode* const* it = m_children.begin(); it != m_children.end(); ++it) {
            const TDoxXmlNode* f = *it;
            if (f->GravarCampoCurto(saida)) continue;
            if (TArenaNos::Adiantado(*f)) {
                // os itens que já estão no espaço da gravação ficam lá
                if (const size_t n = TArenaNos::GravarNoLugar(it, m_children.end(), saida)) {
                    it += n - 1;
                    continue;
                }
            }
            f->Gravar(saida, abreviarVazio, referenciasNoAtributo);
        }
    }
    --saida.profundidade;
    Fechar(saida, nome);
}

_xmlNode* TDoxXmlNode::Materializar(_xmlDoc* doc) const
{
    AbrirGravado();
    switch (m_forma) {
    case TForma::Texto: return xmlNewDocTextLen(doc, X(m_valor), int(m_valor.size()));
    case TForma::CDATA: return xmlNewCDataBlock(doc, X(m_valor), int(m_valor.size()));
    case TForma::Elemento: break;
    case TForma::Arvore:
    case TForma::Gravado: return nullptr;
    }
    xmlNodePtr no = xmlNewDocNode(doc, nullptr, X(m_valor), nullptr);
    if (!no) throw EDoxXmlException(MensagemErro(nullptr));
    for (const TDoxXmlNamespace* ns : Namespaces())
        xmlNewNs(no, X(ns->m_uri), ns->m_prefixo.empty() ? nullptr : X(ns->m_prefixo));
    for (const TDoxXmlAttribute* a : Attributes()) xmlSetProp(no, X(a->m_nome), X(a->m_valor));
    if (m_textoProprio) {
        xmlAddChild(no, xmlNewDocTextLen(doc, X(m_texto), int(m_texto.size())));
        return no;
    }
    for (const TDoxXmlNode* f : m_children)
        if (xmlNodePtr c = f->Materializar(doc)) xmlAddChild(no, c);
    return no;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlNode::Copiar(TDoxXmlDocument* document, const _xmlNode* no)
{
    auto texto = [](const xmlChar* t) {
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    auto comPrefixo = [&](const xmlChar* nome, const xmlNs* ns) {
        std::string r;
        if (ns && ns->prefix && !xmlStrchr(nome, ':')) r = texto(ns->prefix) + ':';
        return r + texto(nome);
    };
    switch (no->type) {
    case XML_TEXT_NODE: return document->NovoNo(TForma::Texto, texto(no->content));
    case XML_CDATA_SECTION_NODE: return document->NovoNo(TForma::CDATA, texto(no->content));
    case XML_ELEMENT_NODE: break;
    default: return nullptr;
    }
    std::unique_ptr<TDoxXmlNode> e = document->NovoNo(TForma::Elemento, comPrefixo(no->name, no->ns));
    TArenaNos* arena = e->Arena();
    for (const xmlNs* ns = no->nsDef; ns; ns = ns->next)
        e->Extras().namespaces.Add(TDoxXmlNamespace::Montado(e.get(), texto(ns->href), texto(ns->prefix), arena), arena);
    for (const xmlAttr* a = no->properties; a; a = a->next) {
        xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
        std::string valor = texto(v);
        if (v) xmlFree(v);
        e->Extras().attributes.Add(TDoxXmlAttribute::Montado(e.get(), comPrefixo(a->name, a->ns), valor, arena), arena);
    }
    for (const xmlNode* f = no->children; f; f = f->next)
        e->AppendChild(Copiar(document, f));
    return e;
}

// ---------------------------------------------------------------- documento

TDoxXmlDocument::TDoxXmlDocument(const QString& rootName, const QString& ns, const QString& prefixo)
{
    IniciarLibXml2();
    m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!rootName.isEmpty()) {
        auto raiz = CreateElement(rootName);
        if (!ns.isEmpty()) raiz->SetNamespace(ns, prefixo);
        SetRoot(std::move(raiz));
    }
}

TDoxXmlDocument::~TDoxXmlDocument()
{
    LiberarRaiz();
    if (m_doc) xmlFreeDoc(m_doc);
    m_doc = nullptr;
}

TDoxXmlNode* TDoxXmlDocument::SetRoot(std::unique_ptr<TDoxXmlNode> raiz)
{
    if (raiz && raiz.get() == m_root.get()) return m_root.get();
    if (m_root) {
        m_root.reset();
        DescontarPendentesDaThread();
    }
    if (raiz && m_arvore && raiz->Montado())
        raiz = std::make_unique<TDoxXmlNode>(this, raiz->Materializar(m_doc));
    else if (raiz && !m_arvore && !raiz->Montado())
        raiz = raiz->m_node ? TDoxXmlNode::Copiar(this, raiz->m_node) : nullptr;
    m_root = std::move(raiz);
    if (m_root && m_root->Montado()) TDoxXmlNode::Anexado(m_root.get(), ArenaAtual());
    if (m_root && m_root->m_node) {
        xmlDocSetRootElement(m_doc, m_root->m_node);
        m_root->DefinirDocumento(this);
    }
    return m_root.get();
}

void TDoxXmlDocument::Clear()
{
    LiberarRaiz();
}

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::CreateElement(const QString& nome, const QString& ns,
                                                            const QString& prefixo)
{
    if (!m_arvore) {
        std::unique_ptr<TDoxXmlNode> e = NovoElemento(nome);
        if (!ns.isEmpty()) e->SetNamespace(ns, prefixo);
        return e;
    }
    xmlNodePtr no = xmlNewDocNode(m_doc, nullptr, TUtf8(nome).X(), nullptr);
    auto w = std::make_unique<TDoxXmlNode>(this, no);
    if (!ns.isEmpty()) w->SetNamespace(ns, prefixo);
    return w;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::CreateElementComTexto(const QString& nome, std::string_view texto)
{
    const size_t n = texto.size();
    // O texto curto (quase todo campo) é olhado uma vez só: o nulo decide o
    // caminho e os caracteres que viram entidade ficam anotados no nó para a
    // gravação. O longo só é procurado pelo nulo.
    bool especial = true;
    const bool nulo = n != 0
        && (n < 16 ? NuloNoCurto(texto.data(), n, especial) : std::memchr(texto.data(), 0, n) != nullptr);
    if (m_arvore || nulo) {
        std::unique_ptr<TDoxXmlNode> e = CreateElement(nome);
        e->SetContentUtf8(texto.data(), n);
        return e;
    }
    std::unique_ptr<TDoxXmlNode> e = NovoElemento(nome);
    if (n) {
        // o texto fica no próprio elemento, como o primeiro SetContent deixaria
        e->ComecarTextoProprio();
        if (!e->m_texto.AssignCurto(texto.data(), n)) e->m_texto.assign(texto.data(), n, ArenaAtual());
        e->m_textoLimpo = !especial;
    }
    return e;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::CreateCDATA(const QString& texto)
{
    if (!m_arvore) return NovoNo(TDoxXmlNode::TForma::CDATA, ParaUtf8(texto));
    const QByteArray t = texto.toUtf8();
    xmlNodePtr no = xmlNewCDataBlock(m_doc, reinterpret_cast<const xmlChar*>(t.constData()), t.size());
    return std::make_unique<TDoxXmlNode>(this, no);
}

namespace {

// Marca posta no contexto quando a DTD aparece.
char g_marcaDTD;

// Chamado pela libxml2 ao ler o nome do <!DOCTYPE>, antes do subconjunto
// interno: para a leitura ali mesmo.
void RecusarDTD(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* c = static_cast<xmlParserCtxtPtr>(ctx);
    c->_private = &g_marcaDTD;
    xmlStopParser(c);
}

} // namespace

QString MensagemXmlComDTD()
{
    return QStringLiteral("XML recusado: documentos com DTD (<!DOCTYPE) não são aceitos.");
}

_xmlDoc* LerXmlSemDTD(const QByteArray& xml, const char* codificacao, int opcoes, QString& erro)
{
    erro.clear();
    IniciarLibXml2();
    opcoes &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    if (!ctx) {
        erro = MensagemErro(nullptr);
        return nullptr;
    }
    ctx->sax->internalSubset = RecusarDTD;
    ctx->sax->externalSubset = RecusarDTD;
    ctx->_private = nullptr;
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, xml.constData(), int(xml.size()), nullptr, codificacao, opcoes);
    if (ctx->_private == &g_marcaDTD) {
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
        erro = MensagemXmlComDTD();
    } else if (!doc) {
        erro = MensagemErro(xmlCtxtGetLastError(ctx));
    }
    xmlFreeParserCtxt(ctx);
    return doc;
}

QString ErroLeituraXml(const QString& xml)
{
    QString erro;
    xmlDocPtr doc = LerXmlSemDTD(xml.toUtf8(), "UTF-8",
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT, erro);
    if (!doc) return erro.isEmpty() ? MensagemErro(nullptr) : erro;
    xmlFreeDoc(doc);
    return QString();
}

void TDoxXmlDocument::LoadFromXml(const QString& xml)
{
    IniciarLibXml2();
    if (!LibXml2Carregada())
        throw EDoxXmlException(QStringLiteral("Não foi possível carregar a biblioteca LibXml2."));

    // O texto já está em UTF-8: a declaração de codificação não vale.
    // Sem NOENT, DTDLOAD, DTDATTR e DTDVALID: entidades externas não são
    // carregadas nem expandidas; NONET: nada vem da rede.
    const QByteArray utf8 = xml.toUtf8();
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

    QString erro;
    xmlDocPtr novo = LerXmlSemDTD(utf8, "UTF-8", opcoes, erro);
    if (!novo) throw EDoxXmlException(erro);
    xmlNodePtr raiz = xmlDocGetRootElement(novo);
    if (!raiz) {
        xmlFreeDoc(novo);
        throw EDoxXmlException(MensagemErro(nullptr));
    }

    LiberarRaiz();
    if (m_doc) xmlFreeDoc(m_doc);
    m_doc = novo;
    m_arvore = true;
    m_root = std::make_unique<TDoxXmlNode>(this, raiz);
}

void TDoxXmlDocument::AdotarArvore(_xmlDoc* arvore)
{
    xmlNodePtr raiz = arvore ? xmlDocGetRootElement(arvore) : nullptr;
    if (!raiz) {
        if (arvore) xmlFreeDoc(arvore);
        throw EDoxXmlException(QStringLiteral("A árvore do XML não tem raiz."));
    }
    LiberarRaiz();
    if (m_doc) xmlFreeDoc(m_doc);
    m_doc = arvore;
    m_arvore = true;
    m_root = std::make_unique<TDoxXmlNode>(this, raiz);
}

namespace {

// Opções que a gravação direta atende; as outras (recuo, HTML) passam pela
// libxml2.
constexpr int kOpcoesDiretas =
    DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty | DoxXmlSave::AsXml | DoxXmlSave::NoXhtml;



// Elementos abertos que a leitura do texto gravado aceita.
constexpr int kProfundidadeMaximaDoTexto = 200;

} // namespace

// Quem pede o texto com um prefixo (a declaração XML) antes dele, na mesma
// memória.
template <typename F>
concept ComPrefixo = requires(F f) {
    { f.prefixo } -> std::convertible_to<QByteArrayView>;
};

template <typename F>
auto TDoxXmlDocument::GravarDireto(F&& entregar) const -> decltype(entregar(std::string_view()))
{
    // O espaço do texto fica para a próxima gravação desta linha de
    // execução: crescer um texto de 1 MB do zero a cada documento custa
    // mais que escrevê-lo. As marcas descrevem o texto que está nele.
    TEspacoTexto& texto = t_textoGravado;
    TMarcasDoTexto& marcas = t_marcasDoTexto;
    marcas.valido = false;
    marcas.filhos.clear();
    // Com os itens no espaço deles, o texto passa para lá antes do primeiro
    // item: aqui só o começo do documento é escrito.
    const bool itensNoLugar = TArenaNos::ItensNoEspaco(m_arena);
    texto.Tomar(!itensNoLugar);
    // o texto do documento passa um pouco dos textos guardados nos nós: o
    // espaço é aberto de uma vez, sem crescer aos poucos (cada passo uma
    // cópia) no primeiro documento grande
    if (m_arena) texto.Reservar(itensNoLugar ? kFolgaAntesDosItens : m_arena->bytesDeDados + 65536);
    TSaidaXml saida(texto);
    saida.itensNoLugar = true;
    size_t inicio = 0;
    if constexpr (ComPrefixo<std::remove_cvref_t<F>>) {
        const QByteArrayView prefixo = entregar.prefixo;
        if (!prefixo.isEmpty()) saida.append(prefixo.data(), size_t(prefixo.size()));
        inicio = saida.Tamanho();
    }
    // só o texto sem declaração e sem tags abreviadas pode ser o que a
    // leitura do texto gravado aceita
    const bool marcar = (SaveOptions & DoxXmlSave::NoDecl) && (SaveOptions & DoxXmlSave::NoEmpty) && m_root;
    if (marcar) saida.filhosDaRaiz = &marcas.filhos;
    if (!(SaveOptions & DoxXmlSave::NoDecl)) saida += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (m_root) {
        m_root->Gravar(saida, !(SaveOptions & DoxXmlSave::NoEmpty), false);
        saida += '\n';
    }
    auto r = entregar(saida.Texto());
    if (texto.capacity() > kEspacoGuardado) {
        // a memória entregue fica só com quem a recebeu
        texto.Soltar();
        marcas.filhos.clear();
    } else if (marcar) {
        // a leitura recusa mais de kProfundidadeMaximaDoTexto elementos abertos
        // (os campos ficam um nível abaixo do mais fundo com filhos); as
        // posições contam a partir da raiz, sem o prefixo
        marcas.valido = saida.foraDaForma == 0 && saida.profundidadeMaxima < kProfundidadeMaximaDoTexto;
        marcas.inicio = saida.Inicio() + inicio;
        marcas.tamanho = saida.Tamanho() - 1 - inicio;
        for (TFilhoGravado& f : marcas.filhos) {
            f.ini -= int64_t(inicio);
            f.fim -= int64_t(inicio);
        }
    }
    return r;
}

namespace {
// Espaço onde a subárvore de um grupo é gravada antes de ir para o nó.
thread_local TEspacoTexto t_textoDoGrupo;
// Níveis de elementos abaixo de um nó gravado (cabe no nó).
constexpr int kProfundidadeMaximaGravada = 200;
} // namespace

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::NoGravado(const TDoxXmlNode& elemento)
{
    // com arena, o texto vai direto para o espaço dos itens, depois do último
    TItensGravados* itens = TArenaNos::Itens(ArenaAtual());
    TSaidaXml saida(itens ? itens->espaco : t_textoDoGrupo, itens ? itens->fim : 0);
    // abaixo de um filho da raiz: as anotações da abertura vão para
    // soForaDoAssinado, como as de dentro
    constexpr int base = 2;
    saida.profundidade = saida.profundidadeMaxima = base;
    elemento.Gravar(saida, false, false);
    const int profundidade = saida.profundidadeMaxima - base;
    if (saida.foraDaForma || saida.soForaDoAssinado || saida.vazios || profundidade > kProfundidadeMaximaGravada) {
        return nullptr;
    }
    std::unique_ptr<TDoxXmlNode> gravado =
        NovoNo(TDoxXmlNode::TForma::Gravado, itens ? std::string_view() : saida.Texto());
    if (itens) TArenaNos::MarcarAdiantado(*gravado, *itens, saida.Inicio(), saida.Tamanho());
    gravado->m_profundidadeGravada = uint8_t(profundidade);
    return gravado;
}

bool TDoxXmlDocument::GravacaoDireta() const
{
    return !m_arvore && (!m_root || m_root->Montado()) && (SaveOptions & ~kOpcoesDiretas) == 0;
}

QString TDoxXmlDocument::SaveToXml() const
{
    if (GravacaoDireta()) return GravarDireto([](std::string_view t) { return DeUtf8(t); });
    return QString::fromUtf8(GravarPelaLibXml2(SaveOptions));
}

QByteArray TDoxXmlDocument::SaveToXmlUtf8(QByteArrayView prefixo) const
{
    if (GravacaoDireta()) {
        // o prefixo e o texto gravados juntos no espaço da thread, entregue
        // sem cópia
        struct TEntrega {
            QByteArrayView prefixo;
            QByteArray operator()(std::string_view t) const
            {
                return t_textoGravado.Entregar(t.size(), size_t(t.data() - t_textoGravado.data()));
            }
        };
        return GravarDireto(TEntrega{prefixo});
    }
    QByteArray texto = GravarPelaLibXml2(SaveOptions);
    if (prefixo.isEmpty()) return texto;
    // uma alocação só, do tamanho exato
    QByteArray r(prefixo.size() + texto.size(), Qt::Uninitialized);
    std::memcpy(r.data(), prefixo.data(), size_t(prefixo.size()));
    if (!texto.isEmpty()) std::memcpy(r.data() + prefixo.size(), texto.constData(), size_t(texto.size()));
    return r;
}

QByteArrayView UltimoTextoGravado(const std::vector<TFilhoGravado>*& filhos)
{
    const TMarcasDoTexto& marcas = t_marcasDoTexto;
    filhos = nullptr;
    if (!marcas.valido) return {};
    filhos = &marcas.filhos;
    return QByteArrayView(t_textoGravado.data() + marcas.inicio, qsizetype(marcas.tamanho));
}

bool SoltarTextoGravado(const QByteArray& texto)
{
    TEspacoTexto& espaco = t_textoGravado;
    // data_ptr() só dá acesso ao cabeçalho da memória (não destaca)
    const QArrayData* d = const_cast<QByteArray&>(texto).data_ptr().d_ptr();
    if (!texto.isDetached() && espaco.dados && d && espaco.bytes.data_ptr().d_ptr() == d
        && d->ref_.loadRelaxed() == 2) {
        t_marcasDoTexto.valido = false;
        t_marcasDoTexto.filhos.clear();
        espaco.Soltar();
    }
    return texto.isDetached();
}

QByteArray TDoxXmlDocument::GravarPelaLibXml2(int opcoes) const
{
    // Documento montado: uma árvore da libxml2 só para esta gravação.
    xmlDocPtr doc = m_doc;
    xmlDocPtr temporario = nullptr;
    if (!m_arvore || (m_root && m_root->Montado())) {
        temporario = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        if (!temporario) throw EDoxXmlException(MensagemErro(nullptr));
        if (m_root) {
            try {
                if (xmlNodePtr raiz = m_root->Materializar(temporario)) xmlDocSetRootElement(temporario, raiz);
            } catch (...) {
                xmlFreeDoc(temporario);
                throw;
            }
        }
        doc = temporario;
    }
    auto liberar = [&] {
        if (temporario) xmlFreeDoc(temporario);
    };
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) {
        liberar();
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", opcoes);
    if (!ctx) {
        xmlBufferFree(buf);
        liberar();
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    const long r = xmlSaveDoc(ctx, doc);
    xmlSaveClose(ctx);
    liberar();
    if (r == -1) {
        xmlBufferFree(buf);
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    QByteArray texto(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}
