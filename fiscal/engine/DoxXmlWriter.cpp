/*
 * Turns typed field values into XML elements and gathers problems in ListaDeAlertas instead of
 * stopping. AddNode first tries a direct route that formats into the shared UTF-8 buffer m_campo;
 * a field that would raise an alert or needs heavier filtering is handed to AddNodeGeral, which
 * formats it again from the start and records the alerts. The CNPJ and CPF helpers go through
 * AddNode and add their own document checks. Elements are returned unattached and owned by the
 * caller, and a null result means there is nothing to emit.
 */
#include "fiscal/engine/DoxXmlWriter.h"

#include "platform/DocumentosBR.h"

using namespace DoxXmlValor;

namespace {

inline void FormaDoTipo(TTipoCampoXml tipo, TFormaCampo& forma, int& casas)
{
    const DoxXmlEscrita::TFormaDoTipo f = DoxXmlEscrita::FormaDoTipo(tipo);
    forma = f.forma;
    casas = f.casas;
}

// Espaço no começo ou no fim do nome do elemento (o ASCII visível sai sem
// perguntar ao Qt).
inline bool EspacoNoNome(QChar c)
{
    // The plain space (0x20) is left out of the shortcut on purpose, so it reaches isSpace
    // together with the controls and everything from U+007F up.
    const char16_t u = c.unicode();
    if (u > 0x20 && u < 0x7F) return false;
    return c.isSpace();
}

// O valor no campo direto, com a forma e as casas do tipo e as opções do escritor.
template <class TValor>
bool FormatarDireto(const TDoxXmlWriterOptions& op, TTipoCampoXml tipo, const TValor& valor, int ocorrencias, int min,
                    int max, TCampoUtf8& campo)
{
    // A false result stops the AddNodeDireto overloads before ConcluirDireto, and AddNode then
    // falls back to AddNodeGeral.
    TFormaCampo forma;
    int casas;
    FormaDoTipo(tipo, forma, casas);
    return FormatarCampoUtf8(forma, casas, valor, ocorrencias, min, max, op.DecimalChar, op.SuprimirDecimais, campo);
}

// Completa com zeros à esquerda; um texto maior fica com os primeiros caracteres.
QString AjustarTamanho(const QString& texto, int tamanho)
{
    // With tamanho 5, "1234567" becomes "12345" and "42" becomes "00042".
    if (texto.size() > tamanho) return texto.left(tamanho);
    return texto.rightJustified(tamanho, QLatin1Char('0'));
}

} // namespace

TDoxXmlWriter::TDoxXmlWriter()
    : m_document(std::make_unique<TDoxXmlDocument>())
{
    // No declaration, and empty tags written out in full: the text-level signature reader refuses
    // self-closing tags.
    m_document->SaveOptions = DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty;
}

TDoxXmlWriter::~TDoxXmlWriter() = default;

void TDoxXmlWriter::CriarOpcoes()
{
    // CreateOptions may return null; the base options then stand in, so m_opcoes is never empty
    // after this call.
    m_opcoes = CreateOptions();
    if (!m_opcoes) m_opcoes = std::make_unique<TDoxXmlWriterOptions>();
}

std::unique_ptr<TDoxXmlNode> TDoxXmlWriter::CreateElement(const QString& nome, const QString& ns,
                                                          const QString& prefixo)
{
    // The member Prefixo and the parameter prefixo differ only in case. The member is glued to the
    // name, so Prefixo "ns" and nome "CNPJ" give "ns:CNPJ"; the parameter just goes on to the
    // document.
    if (Prefixo.isEmpty()) return m_document->CreateElement(nome, ns, prefixo);
    return m_document->CreateElement(Prefixo + QLatin1Char(':') + nome, ns, prefixo);
}

std::unique_ptr<TDoxXmlNode> TDoxXmlWriter::AddNode(TTipoCampoXml tipo, const QString& id, const QString& tag,
                                                    int min, int max, int ocorrencias, const QVariant& valor,
                                                    const QString& descricao, bool parseTextoXml,
                                                    const QString& atributo)
{
    // A negative count drops the field altogether, with neither element nor alert.
    if (ocorrencias < 0) return nullptr;
    if (atributo.isEmpty()) {
        std::unique_ptr<TDoxXmlNode> elemento;
        // True with a null elemento is a final answer (optional and empty, or validation only),
        // not a reason to try the general path. Fields with an attribute never come here, because
        // the direct path writes none.
        if (AddNodeDireto(tipo, tag, min, max, ocorrencias, valor, parseTextoXml, elemento)) return elemento;
    }
    return AddNodeGeral(tipo, id, tag, min, max, ocorrencias, valor, descricao, parseTextoXml, atributo);
}

std::unique_ptr<TDoxXmlNode> TDoxXmlWriter::AddNodeGeral(TTipoCampoXml tipo, const QString& id, const QString& tag,
                                                         int min, int max, int ocorrencias, const QVariant& valor,
                                                         const QString& descricao, bool parseTextoXml,
                                                         const QString& atributo)
{
    const QString idAj = id.trimmed();
    const QString tagAj = tag.trimmed();
    const QString atrAj = atributo.trimmed();
    TDoxXmlWriterOptions& op = Opcoes();

    TFormaCampo forma;
    int casas;
    FormaDoTipo(tipo, forma, casas);
    const TCampoFormatado campo =
        FormatarCampo(forma, casas, valor, ocorrencias, min, max, op.DecimalChar, op.SuprimirDecimais);
    // The alerts do not exclude one another: one field may raise several, and its element is still
    // built with the formatted text.
    if (campo.excedeCasas)
        AdicionarAlerta(idAj, tagAj, ERR_MSG_MAXIMO_DECIMAIS + QLatin1Char(' ') + QString::number(casas), descricao);
    if (campo.digitosInvalidos) AdicionarAlerta(idAj, tagAj, ERR_MSG_INVALIDO, descricao);

    // The message may be blank when nothing is wrong; AdicionarAlerta discards it then, so no test
    // is needed here.
    AdicionarAlerta(idAj, tagAj, MensagemCampo(campo, ocorrencias, 2, valor), descricao);

    // o filtro (e os alertas dele) também quando só se valida
    QString texto;
    if (!campo.vazio)
        texto = parseTextoXml ? FiltrarTextoCampo(idAj, tagAj, campo.texto, descricao)
                              : RemoverProibidosXml(campo.texto);

    if (op.SomenteValidar) return nullptr;
    // An empty field with a count of exactly 1 keeps its place as an empty element, without the
    // attribute even if one was given. With 0, or 2 and more, it is left out.
    if (ocorrencias == 1 && campo.vazio) return CreateElement(tagAj);
    if (ocorrencias != 1 && campo.vazio) return nullptr;

    auto elemento = CreateElement(tagAj);
    elemento->SetContent(texto);
    if (!atrAj.isEmpty()) {
        // Splits at the first equals sign only and strips all double quotes: versao="4.00" gives
        // the name versao and the value 4.00, while a=b=c gives the value b=c. Without an equals
        // sign the value is empty.
        const int p = atrAj.indexOf(QLatin1Char('='));
        QString nome = p >= 0 ? atrAj.left(p) : atrAj;
        QString conteudo = p >= 0 ? atrAj.mid(p + 1) : QString();
        conteudo.remove(QLatin1Char('"'));
        elemento->SetAttribute(nome.trimmed(), conteudo.trimmed());
    }
    return elemento;
}

// Dentro de cada AddNodeDireto (o caminho de todo campo comum).
[[gnu::always_inline]] inline bool TDoxXmlWriter::ConcluirDireto(const QString& tag, int ocorrencias, bool parseTextoXml,
                                   std::unique_ptr<TDoxXmlNode>& elemento)
{
    // Works on what FormatarDireto has just left in m_campo. Returning false must leave elemento
    // and the alert list untouched, since AddNodeGeral then redoes the field and would otherwise
    // duplicate alerts.
    TDoxXmlWriterOptions& op = Opcoes();
    TCampoUtf8& c = m_campo;
    // qualquer alerta (as mesmas condições de MensagemCampo) vai pelo caminho geral
    if (c.excedeCasas || c.digitosInvalidos) return false;
    const qsizetype tamanho = qsizetype(c.texto.size());
    // With c.min and c.max both 14, lengths 5 and 15 go to the general path and 14 goes on. Length
    // 1 goes on too, because the minimum is only tested from 2 up.
    if ((ocorrencias == 1 && c.vazio && c.min > 0) || (tamanho < c.min && tamanho >= 2) || tamanho > c.max)
        return false;
    // O filtro do texto: os acentos de U+0080..U+00FF saem pela tabela (os
    // outros, pelo caminho geral); depois disso o texto não pode ter espaços
    // repetidos nem espaços nas pontas, que o filtro mudaria. Os alertas já
    // foram vistos no texto de antes do filtro, como no caminho geral.
    // O texto formatado não tem controles; a tabela troca um caractere por um
    // só, nunca por espaço: os espaços vistos antes da troca são os de depois.
    const std::string* texto = &c.texto;
    if (parseTextoXml && !c.texto.empty()) {
        if (c.texto.front() == ' ' || c.texto.back() == ' ') return false;
        if (c.espacosRepetidos && op.RetirarEspacos) return false;
        // The unaccented text goes to m_filtrado and c.texto stays as formatted. When accents are
        // kept, "ç" (C3 A7) passes the byte test below, but "€" (E2 82 AC) starts above C4 and
        // takes the general path.
        if (c.foraDoAscii && op.RetirarAcentos) {
            if (!RetirarAcentosLatin1Utf8(c.texto, m_filtrado)) return false;
            texto = &m_filtrado;
        } else if (c.foraDoAscii) {
            // acima de U+00FF (primeiro byte C4 em diante): o filtro e o
            // alerta do caminho geral
            for (const char b : c.texto)
                if (static_cast<unsigned char>(b) >= 0xC4) return false;
        }
    }
    // This return and the next report success with elemento still null: the field was fully
    // checked and simply has no output.
    if (op.SomenteValidar) return true;
    if (c.vazio && ocorrencias != 1) return true;
    // Looks at the ends first so that the usual clean tag is used without a trimmed copy.
    const bool espacoNasPontas = !tag.isEmpty() && (EspacoNoNome(tag.front()) || EspacoNoNome(tag.back()));
    if (Prefixo.isEmpty() && !espacoNasPontas) {
        // o elemento e o texto de uma vez, como a CreateElement desta classe
        // seguida de SetContent
        elemento = m_document->CreateElementComTexto(tag, c.vazio ? std::string_view() : std::string_view(*texto));
        return true;
    }
    // Goes through this class's CreateElement because the shortcut above would not add Prefixo.
    elemento = espacoNasPontas ? CreateElement(tag.trimmed()) : CreateElement(tag);
    if (!c.vazio) elemento->SetContentUtf8(texto->data(), texto->size());
    return true;
}

bool TDoxXmlWriter::AddNodeDireto(TTipoCampoXml tipo, const QString& tag, int min, int max, int ocorrencias,
                                  const QVariant& valor, bool parseTextoXml, std::unique_ptr<TDoxXmlNode>& elemento)
{
    // The order matters: ConcluirDireto reads m_campo, which is only usable once the formatting
    // has succeeded. Whoever calls an overload directly has to fall back to the general path on
    // false.
    return FormatarDireto(Opcoes(), tipo, valor, ocorrencias, min, max, m_campo)
        && ConcluirDireto(tag, ocorrencias, parseTextoXml, elemento);
}

bool TDoxXmlWriter::AddNodeDireto(TTipoCampoXml tipo, const QString& tag, int min, int max, int ocorrencias,
                                  const QString& valor, bool parseTextoXml, std::unique_ptr<TDoxXmlNode>& elemento)
{
    // Same steps for a QString, which reaches the formatter without being wrapped in a QVariant;
    // the Currency overload does the same.
    return FormatarDireto(Opcoes(), tipo, valor, ocorrencias, min, max, m_campo)
        && ConcluirDireto(tag, ocorrencias, parseTextoXml, elemento);
}

bool TDoxXmlWriter::AddNodeDireto(TTipoCampoXml tipo, const QString& tag, int min, int max, int ocorrencias,
                                  const Currency& valor, bool parseTextoXml, std::unique_ptr<TDoxXmlNode>& elemento)
{
    return FormatarDireto(Opcoes(), tipo, valor, ocorrencias, min, max, m_campo)
        && ConcluirDireto(tag, ocorrencias, parseTextoXml, elemento);
}

std::unique_ptr<TDoxXmlNode> TDoxXmlWriter::AddNodeCDATA(const QString& id, const QString& tag, int min, int max,
                                                         int ocorrencias, const QString& texto,
                                                         const QString& descricao)
{
    if (ocorrencias < 0) return nullptr;
    const QString idAj = id.trimmed();
    const QString tagAj = tag.trimmed();
    // The markers are part of the text that is checked against min and max: they add twelve
    // characters, so a text of 10 is presented as 22. An empty text gets no markers, or it would
    // no longer count as empty.
    const QString marcado =
        texto.isEmpty() ? QString() : QStringLiteral("<![CDATA[") + texto + QStringLiteral("]]>");
    const TCampoFormatado campo =
        FormatarCampo(TFormaCampo::TextoSemAjuste, 0, marcado, ocorrencias, min, max, QLatin1Char('.'), false);
    AdicionarAlerta(idAj, tagAj, MensagemCampo(campo, ocorrencias, 2, marcado), descricao);

    if (Opcoes().SomenteValidar) return nullptr;
    if (campo.vazio && ocorrencias != 1) return nullptr;
    auto elemento = CreateElement(tagAj);
    // Receives the raw texto, since marcado served only for the check. Neither the accent nor the
    // space filter runs on CDATA content.
    if (!campo.vazio) elemento->AddCDATA(texto);
    return elemento;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlWriter::AddNodeCNPJCPF(const QString& idCNPJ, const QString& idCPF,
                                                           const QString& documento, bool obrigatorio,
                                                           bool preencherZeros)
{
    QString valor = SomenteLetrasDigitos(documento.trimmed());
    qsizetype tamanho = valor.size();
    const int ocorrencias = obrigatorio ? 1 : 0;
    std::unique_ptr<TDoxXmlNode> elemento;

    // The length alone picks the element: 1 to 11 characters make a CPF, while zero or 12 and more
    // make a CNPJ. An empty optional document therefore takes the CNPJ branch and yields no
    // element.
    if (tamanho > 0 && tamanho <= 11) {
        // "1234567890" becomes "01234567890". The padded value is the one both written and
        // validated.
        if (preencherZeros && tamanho != 11) {
            valor = AjustarTamanho(valor, 11);
            tamanho = 11;
        }
        elemento = AddNode(TTipoCampoXml::tcTexto, idCPF, QStringLiteral("CPF"), 0, 11, ocorrencias, valor);
        if (!ValidarCPF(valor).isEmpty())
            AdicionarAlerta(idCPF, QStringLiteral("CPF"), ERR_MSG_INVALIDO, QStringLiteral("CPF"));
    } else {
        // A required but empty document becomes fourteen zeros here, while an optional empty one
        // stays empty. Values longer than 14 are cut to their first 14 characters.
        if (preencherZeros && (obrigatorio || tamanho > 0) && tamanho != 14) {
            valor = AjustarTamanho(valor, 14);
            tamanho = 14;
        }
        elemento = AddNode(TTipoCampoXml::tcTexto, idCNPJ, QStringLiteral("CNPJ"), 0, 14, ocorrencias, valor);
        // Without the length test, a document that was not given would be sent to the validator.
        if (tamanho > 0 && !ValidarCNPJ(valor).isEmpty())
            AdicionarAlerta(idCNPJ, QStringLiteral("CNPJ"), ERR_MSG_INVALIDO, QStringLiteral("CNPJ"));
    }
    // Only reached with a bad length when preencherZeros is off, for example 9 or 13 characters,
    // as padding leaves 0, 11 or 14. This alert comes on top of those raised in the branches
    // above.
    if (tamanho != 0 && tamanho != 11 && tamanho != 14)
        AdicionarAlerta(idCNPJ + QLatin1Char('-') + idCPF, QStringLiteral("CNPJ-CPF"), ERR_MSG_INVALIDO,
                        QStringLiteral("CNPJ/CPF"));
    return elemento;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlWriter::AddNodeCNPJ(const QString& id, const QString& cnpj, int codigoPais,
                                                        bool obrigatorio)
{
    // For any other country code, cnpj and obrigatorio are both ignored: the count of 1 turns the
    // empty value into an empty CNPJ element, unless only validating.
    if (codigoPais != 1058)
        return AddNode(TTipoCampoXml::tcTexto, id, QStringLiteral("CNPJ"), 0, 0, 1, QString());
    const QString valor = SomenteCaracteresCNPJCPF(cnpj.trimmed());
    // Minimum and maximum are both 14 and nothing is padded, so 13 characters are reported rather
    // than completed.
    auto elemento = AddNode(TTipoCampoXml::tcTexto, id, QStringLiteral("CNPJ"), 14, 14, obrigatorio ? 1 : 0,
                            valor, DSC_CNPJ);
    if (!ValidarCNPJ(valor).isEmpty())
        AdicionarAlerta(id, QStringLiteral("CNPJ"), ERR_MSG_INVALIDO, DSC_CNPJ);
    return elemento;
}

QString TDoxXmlWriter::FiltrarTextoCampo(const QString& id, const QString& tag, const QString& texto,
                                        const QString& descricao)
{
    const TDoxXmlWriterOptions& op = Opcoes();
    const QString r = FiltrarTextoXmlWriter(op.RetirarEspacos, texto, op.RetirarAcentos, true, op.QuebraLinha);
    // Looks at the text after filtering, so a character the filter has already replaced raises no
    // alert. Those reported here remain in the returned text.
    for (char32_t c : CaracteresForaDoTextoFiscal(r))
        AdicionarAlerta(id, tag, MensagemCaractereNaoPermitido(c), descricao);
    return r;
}

void TDoxXmlWriter::AdicionarAlerta(const QString& id, const QString& tag, const QString& msg,
                                    const QString& descricao)
{
    // Lets callers pass the outcome of a check directly, with a blank message meaning no problem.
    if (msg.trimmed().isEmpty()) return;
    QString alerta = Opcoes().FormatoAlerta;
    // The format "%TAG% (%ID%): %MSG%" with tag CPF, id E03 and message "x" gives "CPF (E03): x".
    // The description goes in last, so placeholders inside it stay literal.
    alerta.replace(QStringLiteral("%TAG%"), tag);
    alerta.replace(QStringLiteral("%ID%"), id);
    alerta.replace(QStringLiteral("%MSG%"), msg);
    alerta.replace(QStringLiteral("%DESCRICAO%"), descricao.trimmed());
    ListaDeAlertas.append(alerta);
}

std::unique_ptr<TDoxXmlNode> TDoxXmlWriter::GerarSignature(const TSignature& signature)
{
    // Created through the document, not through this class's CreateElement, so Prefixo is never
    // put on the signature. Digest, signature value and certificate are copied from the argument;
    // nothing is computed here.
    auto sig = m_document->CreateElement(QStringLiteral("Signature"), DSIG_NS);
    const QString algoritmo = QStringLiteral("Algorithm");

    // AddChild pointers belong to the tree under sig. The order of the calls is the order of the
    // elements, and XML-DSig fixes it: SignedInfo, SignatureValue, KeyInfo.
    TDoxXmlNode* signedInfo = sig->AddChild(QStringLiteral("SignedInfo"));
    signedInfo->AddChild(QStringLiteral("CanonicalizationMethod"))->SetAttribute(algoritmo, DSIG_C14N);
    signedInfo->AddChild(QStringLiteral("SignatureMethod"))->SetAttribute(algoritmo, DSIG_RSA_SHA1);
    TDoxXmlNode* reference = signedInfo->AddChild(QStringLiteral("Reference"));
    reference->SetAttribute(QStringLiteral("URI"), signature.URI);
    TDoxXmlNode* transforms = reference->AddChild(QStringLiteral("Transforms"));
    // Transforms apply in sequence: the enveloped one takes the signature out of the signed
    // content before canonicalization, so swapping them would describe a different digest input.
    transforms->AddChild(QStringLiteral("Transform"))->SetAttribute(algoritmo, DSIG_ENVELOPED);
    transforms->AddChild(QStringLiteral("Transform"))->SetAttribute(algoritmo, DSIG_C14N);
    reference->AddChild(QStringLiteral("DigestMethod"))->SetAttribute(algoritmo, DSIG_SHA1);
    reference->AddChild(QStringLiteral("DigestValue"))->SetContent(signature.DigestValue);

    sig->AddChild(QStringLiteral("SignatureValue"))->SetContent(signature.SignatureValue);
    sig->AddChild(QStringLiteral("KeyInfo"))
        ->AddChild(QStringLiteral("X509Data"))
        ->AddChild(QStringLiteral("X509Certificate"))
        ->SetContent(signature.X509Certificate);
    return sig;
}

void TDoxXmlWriter::AdicionarAlertaOcorrenciasMaximo(const QString& id, const QString& tag,
                                                     const QString& descricao, int maximo)
{
    // Only writes the alert; comparing the number of occurrences with maximo is left to the
    // caller.
    AdicionarAlerta(id, tag, QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ")
                        + QString::number(maximo), descricao);
}
