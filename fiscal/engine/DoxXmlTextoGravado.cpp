#include "fiscal/engine/DoxXmlTextoGravado.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QByteArrayView kDsig("http://www.w3.org/2000/09/xmldsig#");
const QByteArrayView kSignature("Signature");

// Nomes aceitos: ASCII, sem prefixo (o resto fica com a árvore).
bool InicioNome(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

constexpr std::array<bool, 256> MontarParteNome()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9')
                       || c == '-' || c == '.';
    return t;
}
constexpr std::array<bool, 256> kParteNome = MontarParteNome();

bool ParteNome(char c)
{
    return kParteNome[static_cast<unsigned char>(c)];
}

bool Letra(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Caractere que a libxml2 recusa ou grava diferente: controle (a gravação
// escapa tab, quebra e retorno) e os não caracteres U+FFFE/U+FFFF.
bool ByteRecusado(const char* p, qsizetype i, qsizetype n)
{
    const auto b = static_cast<unsigned char>(p[i]);
    if (b < 0x20) return true;
    return b == 0xEF && i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0xBF
           && (static_cast<unsigned char>(p[i + 2]) & 0xFE) == 0xBE;
}

// Bytes que fazem a leitura parar e olhar de perto: no texto, '<' (fim),
// '&' (entidade), '>' e os de ByteRecusado (o 0xEF só às vezes); no valor de
// atributo, também as aspas. Os demais bytes passam direto, sem conferência
// um a um.
constexpr unsigned char kParaTexto = 1;
constexpr unsigned char kParaAtributo = 2;

constexpr std::array<unsigned char, 256> MontarParadas()
{
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[size_t(b)] = kParaTexto | kParaAtributo;
    for (const int b : {int('<'), int('&'), int('>'), 0xEF}) t[size_t(b)] = kParaTexto | kParaAtributo;
    t[size_t('"')] = kParaAtributo;
    return t;
}
constexpr std::array<unsigned char, 256> kParadas = MontarParadas();

// Primeira posição a partir de i (até n) cujo byte tem a marca pedida.
qsizetype Pular(const char* p, qsizetype i, qsizetype n, unsigned char marca)
{
    while (i < n && !(kParadas[static_cast<unsigned char>(p[i])] & marca)) ++i;
    return i;
}

// <?xml version="1.0" encoding="..." standalone="..."?> com aspas duplas e
// espaços simples; i fica depois do "?>".
bool DeclaracaoSimples(const QByteArray& xml, qsizetype& i)
{
    QByteArrayView resto(xml);
    auto consome = [&](QByteArrayView s) {
        if (!resto.startsWith(s)) return false;
        resto = resto.sliced(s.size());
        return true;
    };
    auto valor = [&](bool (*ok)(char)) {
        qsizetype k = 0;
        while (k < resto.size() && resto[k] != '"') {
            if (!ok(resto[k])) return false;
            ++k;
        }
        if (k == 0 || k >= resto.size()) return false;
        resto = resto.sliced(k + 1);
        return true;
    };
    if (!consome("<?xml version=\"1.0\"")) return false;
    if (consome(" encoding=\"") && !valor([](char c) { return Letra(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'; }))
        return false;
    if (consome(" standalone=\"") && !(consome("yes\"") || consome("no\""))) return false;
    if (!consome("?>")) return false;
    i = xml.size() - resto.size();
    return true;
}

// Algum byte de [p, p + n) é recusado (controle, U+FFFE/U+FFFF)? Dezesseis
// bytes por vez; só o bloco que acusa controle ou 0xEF é olhado byte a byte.
bool TemByteRecusado(const char* p, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i ateControle = _mm_set1_epi8(0x1F);
    const __m128i ef = _mm_set1_epi8(char(0xEF));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // byte <= 0x1F (sem sinal: o mínimo com 0x1F é ele mesmo) ou 0xEF
        const __m128i suspeito = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, ateControle), v), _mm_cmpeq_epi8(v, ef));
        if (_mm_movemask_epi8(suspeito)) {
            for (qsizetype k = i; k < i + 16; ++k)
                if (ByteRecusado(p, k, n)) return true;
        }
    }
#endif
    for (; i < n; ++i)
        if (ByteRecusado(p, i, n)) return true;
    return false;
}

// Nome que começa em i (depois do '<'): até o espaço ou o '>'.
QByteArrayView NomeEm(const char* p, qsizetype i, qsizetype n)
{
    qsizetype j = i;
    while (j < n && p[j] != ' ' && p[j] != '>') ++j;
    return QByteArrayView(p + i, j - i);
}

} // namespace

// Namespace com esquema (a forma canônica recusa namespace relativo) e só
// com caracteres que não pedem conferência de URI.
bool TXmlTextoGravado::UriSimples(QByteArrayView v)
{
    if (v.isEmpty() || !Letra(v[0])) return false;
    bool esquema = false;
    for (char c : v) {
        if (c == ':') esquema = true;
        else if (!(Letra(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/'
                   || c == '#'))
            return false;
    }
    return esquema;
}

bool TXmlTextoGravado::NomeSimples(QByteArrayView v)
{
    if (v.isEmpty() || !InicioNome(v[0])) return false;
    for (char c : v)
        if (!ParteNome(c)) return false;
    return true;
}

bool TXmlTextoGravado::DoEscritor(const QByteArray& xml, QByteArrayView assinado, QByteArrayView destino)
{
    *this = TXmlTextoGravado();
    m_xml = &xml;
    // um assinado chamado Signature poderia ser tomado pela assinatura antiga
    if (assinado.isEmpty() || assinado == kSignature) return false;
    const std::vector<TFilhoGravado>* filhos = nullptr;
    const QByteArrayView gravado = UltimoTextoGravado(filhos);
    if (gravado.isEmpty() || !filhos || filhos->empty()) return false;

    qsizetype base = 0;
    if (xml.startsWith("<?xml") && !DeclaracaoSimples(xml, base)) return false;
    const char* p = xml.constData();
    const qsizetype n = xml.size();
    // a mesma memória que a gravação entregou (ela não é escrita de novo
    // enquanto alguém a usa) já é o texto gravado, sem comparar byte a byte
    if (n - base != gravado.size()
        || (p + base != gravado.data() && std::memcmp(p + base, gravado.data(), size_t(gravado.size())) != 0))
        return false;
    if (TemByteRecusado(p + base, n - base)) return false;

    // A raiz: o nome, o namespace padrão declarado nela e o fechamento.
    const QByteArrayView raiz = NomeEm(p, base + 1, n);
    if (raiz.isEmpty() || raiz == assinado || !(destino.isEmpty() || destino == raiz)) return false;
    // Namespace padrão declarado na abertura [ini, corpo) de um elemento do
    // texto gravado (atributos sem entidades nem '>' nos valores).
    auto abertura = [&](qsizetype ini, QByteArrayView& ns,
                        std::vector<std::pair<QByteArrayView, QByteArrayView>>* atributos) {
        const qsizetype corpo = xml.indexOf('>', ini) + 1;
        if (corpo <= 0) return qsizetype(-1);
        qsizetype j = ini + 1;
        while (j < corpo && p[j] != ' ' && p[j] != '>') ++j;
        while (j < corpo - 1) {
            // ' ' nome '=' '"' valor '"'
            const qsizetype igual = xml.indexOf("=\"", j + 1);
            if (igual < 0 || igual >= corpo) return qsizetype(-1);
            const qsizetype fecha = xml.indexOf('"', igual + 2);
            if (fecha < 0 || fecha >= corpo) return qsizetype(-1);
            const QByteArrayView nome(p + j + 1, igual - j - 1);
            const QByteArrayView valor(p + igual + 2, fecha - igual - 2);
            if (nome == "xmlns") ns = valor;
            else if (atributos) atributos->emplace_back(nome, valor);
            j = fecha + 1;
        }
        return corpo;
    };
    QByteArrayView nsRaiz;
    if (abertura(base, nsRaiz, nullptr) < 0) return false;
    m_insercao = n - raiz.size() - 3;
    if (m_insercao <= base || p[m_insercao] != '<' || p[m_insercao + 1] != '/') return false;

    // O assinado é o primeiro filho da raiz (o primeiro elemento com o nome
    // em ordem de documento, já que a raiz tem outro nome).
    const TFilhoGravado& inf = filhos->front();
    if (!inf.elemento || !inf.limpo) return false;
    m_infIni = base + inf.ini;
    m_infFim = base + inf.fim;
    m_infNome = NomeEm(p, m_infIni + 1, n);
    if (m_infNome != assinado) return false;
    QByteArrayView nsInf = nsRaiz;
    m_infCorpo = abertura(m_infIni, nsInf, &m_infAtributos);
    if (m_infCorpo < 0 || m_infCorpo > m_infFim) return false;
    m_infNs = nsInf;
    std::sort(m_infAtributos.begin(), m_infAtributos.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });

    // A assinatura antiga: a última Signature do XML-DSig entre os irmãos
    // seguintes.
    for (size_t k = 1; k < filhos->size(); ++k) {
        const TFilhoGravado& f = (*filhos)[k];
        if (!f.elemento) continue;
        const qsizetype ini = base + f.ini;
        if (NomeEm(p, ini + 1, n) != kSignature) continue;
        QByteArrayView ns = nsRaiz;
        if (abertura(ini, ns, nullptr) < 0) return false;
        if (ns != kDsig) continue;
        m_sigIni = ini;
        m_sigFim = base + f.fim;
    }
    return true;
}

bool TXmlTextoGravado::Analisar(const QByteArray& xml, QByteArrayView assinado, QByteArrayView destino)
{
    *this = TXmlTextoGravado();
    m_xml = &xml;
    if (assinado.isEmpty()) return false;

    const char* p = xml.constData();
    const qsizetype n = xml.size();
    qsizetype i = 0;
    if (xml.startsWith("<?xml") && !DeclaracaoSimples(xml, i)) return false;
    if (i >= n || p[i] != '<') return false;

    struct Aberto {
        QByteArrayView nome;
        QByteArrayView ns;
        bool destino;
    };
    std::vector<Aberto> pilha;
    pilha.reserve(32);
    std::array<QByteArrayView, 16> nomesAtr;
    std::array<QByteArrayView, 16> valoresAtr;

    bool raizFechada = false;
    int infProf = -1;             // profundidade do assinado (1 = raiz)
    bool dentroInf = false;
    bool paiInfFechado = false;
    qsizetype candIni = -1, candFim = -1;
    bool candAberta = false;
    qsizetype ultIni = -1, ultFim = -1;
    bool ultAssinatura = false;
    qsizetype destIni = -1;

    while (i < n) {
        if (raizFechada) return false; // nada depois da raiz
        if (p[i] != '<') {
            // texto
            if (pilha.empty()) return false;
            for (;;) {
                i = Pular(p, i, n, kParaTexto);
                if (i >= n || p[i] == '<') break;
                if (p[i] == '&') {
                    QByteArrayView r(p + i, n - i);
                    if (r.startsWith("&amp;")) i += 5;
                    else if (r.startsWith("&lt;") || r.startsWith("&gt;")) i += 4;
                    else return false;
                    continue;
                }
                if (p[i] == '>' || ByteRecusado(p, i, n)) return false;
                ++i;
            }
            continue;
        }
        if (i + 1 >= n) return false;
        const char d = p[i + 1];
        if (d == '/') {
            if (pilha.empty()) return false;
            const Aberto& a = pilha.back();
            const qsizetype j = i + 2;
            const qsizetype fim = j + a.nome.size() + 1;
            if (fim > n || p[fim - 1] != '>' || std::memcmp(p + j, a.nome.data(), size_t(a.nome.size())) != 0)
                return false;
            const int prof = int(pilha.size());
            if (a.destino) m_insercao = i;
            if (prof == infProf) {
                if (dentroInf) {
                    m_infFim = fim;
                    dentroInf = false;
                } else if (candAberta) {
                    candFim = fim;
                    candAberta = false;
                }
            }
            if (prof == 2) ultFim = fim;
            if (m_infFim >= 0 && prof == infProf - 1) paiInfFechado = true;
            pilha.pop_back();
            if (pilha.empty()) raizFechada = true;
            i = fim;
            continue;
        }
        if (d == '!') {
            // só seção CDATA, e fora do elemento assinado
            if (pilha.empty() || dentroInf || !QByteArrayView(p + i, n - i).startsWith("<![CDATA[")) return false;
            const qsizetype f = xml.indexOf("]]>", i + 9);
            if (f < 0) return false;
            for (qsizetype k = i + 9; k < f; ++k)
                if (ByteRecusado(p, k, n)) return false;
            i = f + 3;
            continue;
        }
        if (!InicioNome(d)) return false;

        // abertura: <nome( atr="valor")*>
        qsizetype j = i + 1;
        while (j < n && ParteNome(p[j])) ++j;
        const QByteArrayView nome(p + i + 1, j - i - 1);
        QByteArrayView ns = pilha.empty() ? QByteArrayView() : pilha.back().ns;
        int nAtr = 0;
        bool temXmlns = false;
        bool ordenado = true;
        for (;;) {
            if (j >= n) return false;
            if (p[j] == '>') {
                ++j;
                break;
            }
            if (p[j] != ' ' || j + 1 >= n || !InicioNome(p[j + 1])) return false;
            qsizetype k = j + 1;
            while (k < n && ParteNome(p[k])) ++k;
            const QByteArrayView an(p + j + 1, k - j - 1);
            if (k + 1 >= n || p[k] != '=' || p[k + 1] != '"') return false;
            qsizetype w = k + 2;
            for (;;) {
                w = Pular(p, w, n, kParaAtributo);
                if (w >= n || p[w] == '"') break;
                if (p[w] == '<' || p[w] == '&' || p[w] == '>' || ByteRecusado(p, w, n)) return false;
                ++w;
            }
            if (w >= n) return false;
            const QByteArrayView valor(p + k + 2, w - k - 2);
            if (an == "xmlns") {
                if (temXmlns || !UriSimples(valor)) return false;
                temXmlns = true;
                ns = valor;
            } else {
                if (nAtr == int(nomesAtr.size())) return false;
                for (int a = 0; a < nAtr; ++a)
                    if (nomesAtr[size_t(a)] == an) return false; // atributo repetido
                if (nAtr > 0 && !(nomesAtr[size_t(nAtr - 1)] < an)) ordenado = false;
                nomesAtr[size_t(nAtr)] = an;
                valoresAtr[size_t(nAtr)] = valor;
                ++nAtr;
            }
            j = w + 1;
        }
        const int prof = int(pilha.size()) + 1;
        if (prof > 200) return false;
        // Dentro do assinado o texto tem de ser a forma canônica.
        if (dentroInf && (temXmlns || !ordenado)) return false;

        bool eDestino = false;
        if (destIni < 0 && (destino.isEmpty() ? prof == 1 : nome == destino)) {
            destIni = i;
            eDestino = true;
        }
        if (m_infIni < 0 && nome == assinado) {
            m_infIni = i;
            m_infCorpo = j;
            m_infNome = nome;
            m_infNs = ns;
            infProf = prof;
            dentroInf = true;
            m_infAtributos.reserve(size_t(nAtr));
            for (int a = 0; a < nAtr; ++a) m_infAtributos.emplace_back(nomesAtr[size_t(a)], valoresAtr[size_t(a)]);
            std::sort(m_infAtributos.begin(), m_infAtributos.end(),
                      [](const auto& x, const auto& y) { return x.first < y.first; });
        } else if (m_infFim >= 0 && !paiInfFechado && prof == infProf && nome == kSignature && ns == kDsig) {
            candIni = i;
            candAberta = true;
        }
        if (prof == 2) {
            ultIni = i;
            ultFim = -1;
            ultAssinatura = nome == kSignature && ns == kDsig;
        }
        pilha.push_back({nome, ns, eDestino});
        i = j;
    }
    if (!raizFechada || m_infFim < 0 || m_insercao < 0) return false;

    if (candIni >= 0 && candFim > candIni) {
        m_sigIni = candIni;
        m_sigFim = candFim;
    } else if (ultAssinatura && ultFim > ultIni) {
        m_sigIni = ultIni;
        m_sigFim = ultFim;
    }
    if (m_sigIni >= 0) {
        // A assinatura antiga não pode conter nem estar dentro do assinado,
        // nem conter o destino.
        if (m_sigIni < m_infFim && m_infIni < m_sigFim) return false;
        if (destIni >= m_sigIni && destIni < m_sigFim) return false;
        if (m_insercao > m_sigIni && m_insercao < m_sigFim) return false;
    }
    return true;
}

QByteArray TXmlTextoGravado::AberturaCanonica() const
{
    QByteArray r;
    r.reserve(m_infNome.size() + m_infNs.size() + 64);
    r += '<';
    r += m_infNome;
    if (!m_infNs.isEmpty()) {
        r += " xmlns=\"";
        r += m_infNs;
        r += '"';
    }
    for (const auto& [nome, valor] : m_infAtributos) {
        r += ' ';
        r += nome;
        r += "=\"";
        r += valor;
        r += '"';
    }
    r += '>';
    return r;
}

QByteArrayView TXmlTextoGravado::CorpoCanonico() const
{
    return QByteArrayView(m_xml->constData() + m_infCorpo, m_infFim - m_infCorpo);
}

QByteArray TXmlTextoGravado::Canonico() const
{
    QByteArray r = AberturaCanonica();
    r.reserve(r.size() + (m_infFim - m_infCorpo));
    r += CorpoCanonico();
    return r;
}

QByteArray TXmlTextoGravado::MontarNaMemoria(QByteArray& memoria, QByteArrayView assinatura) const
{
    const qsizetype n = m_xml->size();
    if (m_sigIni >= 0 || memoria.isNull() || memoria.constData() != m_xml->constData() || memoria.size() < n
        || !memoria.isDetached())
        return Montar(assinatura);
    QByteArray r = std::move(memoria);
    r.truncate(n);
    // com espaço no fim da memória, a assinatura entra no lugar
    r.insert(m_insercao, assinatura);
    return r;
}

QByteArray TXmlTextoGravado::Montar(QByteArrayView assinatura) const
{
    const char* p = m_xml->constData();
    const qsizetype n = m_xml->size();
    QByteArray r;
    r.reserve(n + assinatura.size());
    auto copia = [&](qsizetype a, qsizetype b) { r.append(p + a, b - a); };
    if (m_sigIni < 0) {
        copia(0, m_insercao);
        r += assinatura;
        copia(m_insercao, n);
    } else if (m_sigFim <= m_insercao) {
        copia(0, m_sigIni);
        copia(m_sigFim, m_insercao);
        r += assinatura;
        copia(m_insercao, n);
    } else {
        copia(0, m_insercao);
        r += assinatura;
        copia(m_insercao, m_sigIni);
        copia(m_sigFim, n);
    }
    return r;
}
