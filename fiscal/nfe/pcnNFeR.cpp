/*
 * Reads the XML of an invoice, bare or inside its processed envelope, into the TNFe given to the
 * constructor. LerXml loads the tree, reads the protocol and the version, and then passes each
 * child node to the routine for its group. The version has to be stored first, because several
 * routines compare it to choose tag names and fields. The small typed readers accept a missing
 * node, so optional elements need no test, while a few structural gaps raise EDoxXmlException.
 * Lists are emptied before being refilled, but a group the document lacks usually leaves the model
 * as it was.
 */
#include "fiscal/nfe/pcnNFeR.h"

#include "fiscal/engine/DoxDFeFormas.h"
#include "fiscal/engine/DoxExcecao.h"

#include <QRegularExpression>
#include <cmath>
#include <libxml/HTMLparser.h>

namespace {

using T = TTipoCampoXml;

// A null node gives empty text, so callers need not test the node first.
QString Atributo(const TDoxXmlNode* node, const QString& nome)
{
    return node ? ObterTextoNode(node->Attributes().Items(nome)) : QString();
}

// Returns an empty vector for a null node, so a loop over the result just does not run. The
// pointers refer to nodes of the loaded tree and must not outlive it.
std::vector<TDoxXmlNode*> Filhos(const TDoxXmlNode* node, const QString& nome)
{
    return node ? node->Children().FindAllAnyNs(nome) : std::vector<TDoxXmlNode*>();
}

// Código do modelo do documento referenciado: o número, ou 55 quando o texto
// não é número.
int ModeloReferenciado(const QString& texto)
{
    // "01" gives 1, while "1B" and an empty text give 55.
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 55;
}

} // namespace

// Resolves character references still present after the XML parser has undone its own level, as in
// names that were escaped twice. It makes a single pass: "&amp;amp;" becomes "&amp;" and is not
// decoded again.
QString DecodificarEntidadesHtml(const QString& texto)
{
    // Most texts have no ampersand and return here without running the expression.
    if (!texto.contains(QLatin1Char('&'))) return texto;
    // Compiled once and shared by later calls. The digit limits keep a number within 32 bits,
    // since 7 decimal or 6 hexadecimal digits fit; values beyond Unicode are refused further down.
    static const QRegularExpression re(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});"));
    QString r;
    qsizetype pos = 0;
    auto it = re.globalMatch(texto);
    // Each turn copies the text between the last match and this one, then the decoded character.
    // In "A &amp; B" the match covers positions 2 to 6, so "A " is copied, pos becomes 7, "&" is
    // added, and " B" is left for after the loop.
    while (it.hasNext()) {
        const auto m = it.next();
        r += texto.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        const QString ent = m.captured(1);
        char32_t codigo = 0;
        if (ent.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hexa = ent.size() > 1 && (ent.at(1) == QLatin1Char('x') || ent.at(1) == QLatin1Char('X'));
            // Skips "#x" or just "#": "#xE9" and "#233" both give 233, the letter é.
            codigo = hexa ? ent.mid(2).toUInt(&ok, 16) : ent.mid(1).toUInt(&ok, 10);
            if (!ok) codigo = 0;
        } else {
            const QByteArray nome = ent.toUtf8();
            // The lookup distinguishes case, so "eacute" and "Eacute" are different letters. nome
            // has to stay a named variable, as the call reads its buffer.
            const htmlEntityDesc* d = htmlEntityLookup(reinterpret_cast<const xmlChar*>(nome.constData()));
            if (d) codigo = d->value;
        }
        // Zero also stands for "not resolved", so a reference to character 0 is kept as written.
        // Surrogates and values above 0x10FFFF are not characters: "&#9999999;" stays unchanged.
        if (codigo == 0 || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
            r += m.captured(0);  // entidade desconhecida fica como está
        else
            r += QString::fromUcs4(&codigo, 1);
    }
    // Adds what follows the last match, or the whole text if nothing matched.
    r += texto.mid(pos);
    return r;
}

// procNFe points into the same object as NFe, so nfe has to stay alive while the reader is in use.
// A null nfe is accepted here and refused later by LerXml.
TNFeXmlReader::TNFeXmlReader(TNFe* nfe)
    : NFe(nfe), procNFe(nfe ? &nfe->procNFe : nullptr)
{
}

TNFeXmlReader::~TNFeXmlReader() = default;

// ---------------------------------------------------------------------------
// Leitura dos valores

const TDoxXmlNode* TNFeXmlReader::Filho(const TDoxXmlNode* node, const QString& nome)
{
    // Finds a direct child whatever its namespace. Null in gives null out, so lookups can be
    // chained through optional groups without a test at each level.
    return node ? node->Children().FindAnyNs(nome) : nullptr;
}

QString TNFeXmlReader::Texto(const TDoxXmlNode* node, const QString& nome) const
{
    return ObterConteudo(Filho(node, nome), T::tcTexto).toString();
}

int TNFeXmlReader::Inteiro(const TDoxXmlNode* node, const QString& nome) const
{
    return ObterConteudo(Filho(node, nome), T::tcInteiro).toInt();
}

// tipo states how the text is to be read; the result is a double, for fields that need more than
// the four places of Currency.
double TNFeXmlReader::Decimal(const TDoxXmlNode* node, const QString& nome, TTipoCampoXml tipo) const
{
    return ObterConteudo(Filho(node, nome), tipo).toDouble();
}

// Converts the text straight to Currency, so a decimal such as 0.1 does not pass through binary
// floating point. Only a text that DeTexto refuses takes the route through double, and only then
// does tipo matter.
Currency TNFeXmlReader::Moeda(const TDoxXmlNode* node, const QString& nome, TTipoCampoXml tipo) const
{
    const TDoxXmlNode* f = Filho(node, nome);
    QString texto = ObterTextoNode(f);
    // Missing and empty elements both become zero, so the model cannot tell them from a written
    // 0.00.
    if (texto.isEmpty()) return Currency();
    // Accepts a decimal comma: "12,50" is converted as "12.50".
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const auto c = Currency::DeTexto(texto)) return *c;
    return Currency::DeDouble(ObterConteudo(f, tipo).toDouble());
}

QDate TNFeXmlReader::Data(const TDoxXmlNode* node, const QString& nome) const
{
    return ObterConteudo(Filho(node, nome), T::tcData).toDate();
}

// Reads a date with time and drops fractions of a second: 10:20:30.456 becomes 10:20:30.
QDateTime TNFeXmlReader::DataHora(const TDoxXmlNode* node, const QString& nome) const
{
    const QDateTime dh = ObterConteudo(Filho(node, nome), T::tcDataHora).toDateTime();
    // Returns a null value rather than an invalid one with leftover parts.
    if (!dh.isValid()) return QDateTime();
    const QTime t = dh.time();
    // Fica o deslocamento escrito, quando há: o valor é o instante do
    // documento, e reescrito dá o mesmo texto em qualquer fuso da máquina.
    QDateTime semFracao = dh;
    // Replaces only the time of the copy, so date and offset stay as they were read.
    semFracao.setTime(QTime(t.hour(), t.minute(), t.second()));
    return semFracao;
}

// Without a target the answer is 0, which the version tests treat as older than 3.00.
double TNFeXmlReader::VersaoLida() const
{
    return NFe ? NFe->infNFe.Versao : 0.0;
}

namespace {

// Turns the version into a whole number so that tests such as >= 300 are exact: 3.10 gives 310 and
// 4.00 gives 400. Rounding matters because a product can land just below the integer; 1.15 times
// 100 is 114.99999999999999 in double, and truncation would give 114.
int Centesimos(double versao)
{
    return int(std::lround(versao * 100.0));
}

} // namespace

// ---------------------------------------------------------------------------
// Quadro

bool TNFeXmlReader::LerXml()
{
    // Both checks come before loading, so a call without target or text raises before the model is
    // touched.
    if (!NFe) throw EDoxXmlException(QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    if (Arquivo.trimmed().isEmpty()) throw EDoxXmlException(QStringLiteral("Arquivo xml da Nfe não carregado."));

    // o texto, ou a árvore já lida e conferida por quem chama (LerDaArvore)
    CarregaDocumento();
    const TDoxXmlNode* raiz = Document().Root();

    const TDoxXmlNode* documento = raiz;
    // o invólucro pela tabela das formas da NF-e, a mesma da lista e da
    // conferência da assinatura
    if (const TFormaDFe* forma = FormaDaRaiz(TTipoArquivoDFe::NFe, raiz)) {
        // A missing protocol gives a null node, which LerProtNFe ignores, so an envelope without
        // it is still read.
        LerProtNFe(Filho(raiz, forma->Protocolo));
        documento = Filho(raiz, forma->Documento);
    }
    // An envelope with no invoice inside counts as success, with only the protocol read.
    if (!documento) return true;

    const TDoxXmlNode* inf = Filho(documento, QStringLiteral("infNFe"));
    // From here on the structure is mandatory: infNFe and its attributes Id and versao have to
    // exist, or an exception ends the reading.
    if (!inf) throw EDoxXmlException(QStringLiteral("Arquivo xml incorreto."));
    const TDoxXmlAttribute* id = inf->Attributes().Items(QStringLiteral("Id"));
    if (!id) throw EDoxXmlException(QStringLiteral("Não encontrei o atributo: Id"));
    NFe->infNFe.ID = id->Content().trimmed();
    const TDoxXmlAttribute* versao = inf->Attributes().Items(QStringLiteral("versao"));
    if (!versao) throw EDoxXmlException(QStringLiteral("Não encontrei o atributo: versao"));
    QString textoVersao = versao->Content().trimmed();
    textoVersao.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = textoVersao.toDouble(&ok);
    if (!ok)
        throw EDoxXmlException(QStringLiteral("Node <infNFe> com conteúdo inválido. ") + versao->Content().trimmed());
    // Has to be stored before LerInfNFe runs. With the initial 0, a 4.00 document would be read by
    // the rules for layouts before 3.00 and lose its issue date and payments.
    NFe->infNFe.Versao = v;

    LerInfNFe(inf);
    // These three groups are siblings of infNFe, not children, so they are looked up from the
    // document node.
    LerInfNFeSupl(Filho(documento, QStringLiteral("infNFeSupl")));
    LerInfPAA(Filho(documento, QStringLiteral("infPAA")));
    LerSignature(Filho(documento, QStringLiteral("Signature")), NFe->signature);
    return true;
}

// Copies the authorisation protocol into the model. A node without infProt is ignored and leaves
// procNFe unchanged.
void TNFeXmlReader::LerProtNFe(const TDoxXmlNode* node)
{
    const TDoxXmlNode* inf = Filho(node, QStringLiteral("infProt"));
    if (!inf) return;
    // Checked before the target, so a protocol without tpAmb raises even when there is nowhere to
    // store it.
    if (!Filho(inf, QStringLiteral("tpAmb")))
        throw EDoxXmlException(QStringLiteral("A tag <tpAmb> está ausente no grupo <infProt> do XML carregado."));
    if (!procNFe) return;
    TProcDFe& p = *procNFe;
    p.tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
    p.verAplic = Texto(inf, QStringLiteral("verAplic"));
    // The tag name is specific to the invoice, while the field belongs to the general TProcDFe.
    p.chDFe = Texto(inf, QStringLiteral("chNFe"));
    p.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
    p.nProt = Texto(inf, QStringLiteral("nProt"));
    p.digVal = Texto(inf, QStringLiteral("digVal"));
    p.cStat = Inteiro(inf, QStringLiteral("cStat"));
    p.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
    p.cMsg = Inteiro(inf, QStringLiteral("cMsg"));
    p.xMsg = Texto(inf, QStringLiteral("xMsg"));
}

void TNFeXmlReader::LerInfNFe(const TDoxXmlNode* node)
{
    if (!node) return;
    TNFe& nfe = *NFe;
    LerIde(Filho(node, QStringLiteral("ide")));
    LerEmit(Filho(node, QStringLiteral("emit")));
    LerAvulsa(Filho(node, QStringLiteral("avulsa")));
    LerDest(Filho(node, QStringLiteral("dest")));
    LerRetirada(Filho(node, QStringLiteral("retirada")));
    LerEntrega(Filho(node, QStringLiteral("entrega")));

    // Emptied first, so reading a second time into the same TNFe does not add to the old entries.
    nfe.autXML.Clear();
    for (const TDoxXmlNode* aut : Filhos(node, QStringLiteral("autXML"))) {
        // The person is identified by one of two elements: CNPJ is tried first, and CPF only if
        // that is empty.
        QString doc = Texto(aut, QStringLiteral("CNPJ"));
        if (doc.isEmpty()) doc = Texto(aut, QStringLiteral("CPF"));
        nfe.autXML.New().CNPJCPF = doc;
    }

    nfe.Det.Clear();
    // LerDet appends, so the list is cleared first, and document order decides the item numbers.
    for (const TDoxXmlNode* det : Filhos(node, QStringLiteral("det"))) LerDet(det);

    LerTotal(Filho(node, QStringLiteral("total")));
    LerTransp(Filho(node, QStringLiteral("transp")));
    // Receives infNFe itself and not a child, since it needs cobr and, in the 3.x layouts, several
    // pag elements directly below infNFe.
    LerCobrPag(node);
    LerInfIntermed(Filho(node, QStringLiteral("infIntermed")));
    LerInfAdic(Filho(node, QStringLiteral("infAdic")));
    LerExporta(Filho(node, QStringLiteral("exporta")));
    LerCompra(Filho(node, QStringLiteral("compra")));
    LerCana(Filho(node, QStringLiteral("cana")));
    LerInfRespTec(Filho(node, QStringLiteral("infRespTec")));
    LerAgropecuario(Filho(node, QStringLiteral("agropecuario")));
}

void TNFeXmlReader::LerInfNFeSupl(const TDoxXmlNode* node)
{
    if (!node) return;
    QString qr = Texto(node, QStringLiteral("qrCode"));
    // CDATA markers may still be in the value as literal text. The opening one has 9 characters
    // and the closing one 3. The closing marker is searched after the first removal, so its
    // position is that of the shortened text.
    const qsizetype inicio = qr.indexOf(QStringLiteral("<![CDATA["));
    if (inicio >= 0) qr.remove(inicio, 9);
    const qsizetype fim = qr.indexOf(QStringLiteral("]]>"));
    if (fim >= 0) qr.remove(fim, 3);
    NFe->infNFeSupl.qrCode = qr;
    NFe->infNFeSupl.urlChave = Texto(node, QStringLiteral("urlChave"));
}

// Reads in stages: if the signature or the key is missing, what was read before it stays and the
// rest is left alone.
void TNFeXmlReader::LerInfPAA(const TDoxXmlNode* node)
{
    if (!node) return;
    TinfPAA& paa = NFe->infPAA;
    paa.CNPJPAA = Texto(node, QStringLiteral("CNPJPAA"));
    const TDoxXmlNode* sig = Filho(node, QStringLiteral("PAASignature"));
    if (!sig) return;
    paa.SignatureValue = Texto(sig, QStringLiteral("SignatureValue"));
    const TDoxXmlNode* rsa = Filho(sig, QStringLiteral("RSAKeyValue"));
    if (!rsa) return;
    paa.Modulus = Texto(rsa, QStringLiteral("Modulus"));
    paa.Exponent = Texto(rsa, QStringLiteral("Exponent"));
}

// ---------------------------------------------------------------------------
// ide

void TNFeXmlReader::LerIde(const TDoxXmlNode* node)
{
    if (!node) return;
    TIde& ide = NFe->Ide;
    // Hundredths of the version, compared below to decide which elements are read.
    const int versao = Centesimos(VersaoLida());
    bool ok = false;

    ide.cUF = Inteiro(node, QStringLiteral("cUF"));
    ide.cNF = Inteiro(node, QStringLiteral("cNF"));
    // Other code that looks at cNF has to expect -2 here instead of 0.
    if (ide.cNF == 0) ide.cNF = -2;  // escrever de novo mantém 00000000
    ide.natOp = Texto(node, QStringLiteral("natOp"));
    ide.indPag = StrToIndicadorPagamento(Texto(node, QStringLiteral("indPag")));
    ide.mod = Inteiro(node, QStringLiteral("mod"));
    ide.serie = Inteiro(node, QStringLiteral("serie"));
    ide.nNF = Inteiro(node, QStringLiteral("nNF"));
    // The date elements changed name and type. Version 3.10 gives 310 and reads dhEmi with time
    // and offset; version 2.00 gives 200 and reads dEmi, a date only.
    if (versao >= 300) {
        ide.dEmi = DataHora(node, QStringLiteral("dhEmi"));
        ide.dSaiEnt = DataHora(node, QStringLiteral("dhSaiEnt"));
    } else {
        const QDate emi = Data(node, QStringLiteral("dEmi"));
        const QDate sai = Data(node, QStringLiteral("dSaiEnt"));
        // A valid date gets midnight in local time. An invalid one becomes a null QDateTime, so
        // "no date" looks the same in both branches.
        ide.dEmi = emi.isValid() ? QDateTime(emi, QTime(0, 0)) : QDateTime();
        ide.dSaiEnt = sai.isValid() ? QDateTime(sai, QTime(0, 0)) : QDateTime();
        ide.hSaiEnt = ObterConteudo(Filho(node, QStringLiteral("hSaiEnt")), T::tcHora).toTime();
    }
    ide.dPrevEntrega = Data(node, QStringLiteral("dPrevEntrega"));
    ide.tpNF = StrToTipoNFe(Texto(node, QStringLiteral("tpNF")));
    // For older layouts the value already in the model stays, here and in the other version tests
    // of this routine.
    if (versao >= 300) ide.idDest = StrToidDest(ok, Texto(node, QStringLiteral("idDest")));
    ide.cMunFG = Inteiro(node, QStringLiteral("cMunFG"));
    ide.cMunFGIBS = Inteiro(node, QStringLiteral("cMunFGIBS"));
    ide.tpImp = StrToTipoImpressao(Texto(node, QStringLiteral("tpImp")));
    ide.tpEmis = StrToTipoEmissao(Texto(node, QStringLiteral("tpEmis")));
    ide.cDV = Inteiro(node, QStringLiteral("cDV"));
    ide.tpAmb = StrToTipoAmbiente(Texto(node, QStringLiteral("tpAmb")));
    ide.finNFe = StrToFinalidadeNFe(ok, Texto(node, QStringLiteral("finNFe")));
    if (versao >= 400) {
        ide.tpNFDebito = StrTotpNFDebito(Texto(node, QStringLiteral("tpNFDebito")));
        ide.tpNFCredito = StrTotpNFCredito(Texto(node, QStringLiteral("tpNFCredito")));
    }
    if (versao >= 300) {
        ide.indFinal = StrToindFinal(ok, Texto(node, QStringLiteral("indFinal")));
        ide.indPres = StrToindPres(ok, Texto(node, QStringLiteral("indPres")));
    }
    if (versao >= 400) ide.indIntermed = StrToindIntermed(ok, Texto(node, QStringLiteral("indIntermed")));
    ide.procEmi = StrToProcessoEmissao(Texto(node, QStringLiteral("procEmi")));
    ide.verProc = Texto(node, QStringLiteral("verProc"));
    ide.dhCont = DataHora(node, QStringLiteral("dhCont"));
    ide.xJust = Texto(node, QStringLiteral("xJust"));
    ide.cIndOp = Texto(node, QStringLiteral("cIndOp"));

    // LerNFref appends one entry per call, so the list has to be empty before the loop.
    ide.NFref.Clear();
    for (const TDoxXmlNode* ref : Filhos(node, QStringLiteral("NFref"))) LerNFref(ref);

    LergCompraGov(Filho(node, QStringLiteral("gCompraGov")), ide.gCompraGov);
    LergPagAntecipado(Filho(node, QStringLiteral("gPagAntecipado")), ide.gPagAntecipado);
}

// Creates one entry for each NFref and tests each kind of reference independently. Kinds that are
// missing keep the defaults of the new entry.
void TNFeXmlReader::LerNFref(const TDoxXmlNode* node)
{
    if (!node) return;
    TNFrefCollectionItem& ref = NFe->Ide.NFref.New();
    ref.refNFe = Texto(node, QStringLiteral("refNFe"));
    ref.refNFeSig = Texto(node, QStringLiteral("refNFeSig"));
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("refNF"))) {
        ref.RefNF.cUF = Inteiro(n, QStringLiteral("cUF"));
        ref.RefNF.AAMM = Texto(n, QStringLiteral("AAMM"));
        ref.RefNF.CNPJ = Texto(n, QStringLiteral("CNPJ"));
        // Converted to a number with 55 as fallback, unlike the producer's reference below, where
        // mod stays text.
        ref.RefNF.mod = ModeloReferenciado(Texto(n, QStringLiteral("mod")));
        ref.RefNF.serie = Inteiro(n, QStringLiteral("serie"));
        ref.RefNF.nNF = Inteiro(n, QStringLiteral("nNF"));
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("refNFP"))) {
        ref.RefNFP.cUF = Inteiro(n, QStringLiteral("cUF"));
        ref.RefNFP.AAMM = Texto(n, QStringLiteral("AAMM"));
        // A rural producer may be identified by CNPJ or CPF; the first one filled goes into the
        // shared field.
        QString doc = Texto(n, QStringLiteral("CNPJ"));
        if (doc.isEmpty()) doc = Texto(n, QStringLiteral("CPF"));
        ref.RefNFP.CNPJCPF = doc;
        ref.RefNFP.IE = Texto(n, QStringLiteral("IE"));
        ref.RefNFP.mod = Texto(n, QStringLiteral("mod"));
        ref.RefNFP.serie = Inteiro(n, QStringLiteral("serie"));
        ref.RefNFP.nNF = Inteiro(n, QStringLiteral("nNF"));
    }
    ref.refCTe = Texto(node, QStringLiteral("refCTe"));
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("refECF"))) {
        bool ok = false;
        ref.RefECF.mod = StrToECFModRef(ok, Texto(n, QStringLiteral("mod")));
        ref.RefECF.nECF = Texto(n, QStringLiteral("nECF"));
        ref.RefECF.nCOO = Texto(n, QStringLiteral("nCOO"));
    }
}

// ---------------------------------------------------------------------------
// Partes

void TNFeXmlReader::LerEndereco(const TDoxXmlNode* node, TEndereco& e)
{
    // Without an address node the model's defaults remain, including the country.
    if (!node) return;
    e.xLgr = Texto(node, QStringLiteral("xLgr"));
    e.nro = Texto(node, QStringLiteral("nro"));
    e.xCpl = Texto(node, QStringLiteral("xCpl"));
    e.xBairro = Texto(node, QStringLiteral("xBairro"));
    e.cMun = Inteiro(node, QStringLiteral("cMun"));
    e.xMun = Texto(node, QStringLiteral("xMun"));
    e.UF = Texto(node, QStringLiteral("UF"));
    e.CEP = Inteiro(node, QStringLiteral("CEP"));
    e.cPais = Inteiro(node, QStringLiteral("cPais"));
    // The lines just before each test overwrite the model's default, so a missing country code or
    // name is put back here.
    if (e.cPais == 0) e.cPais = 1058;
    e.xPais = Texto(node, QStringLiteral("xPais"));
    if (e.xPais.isEmpty()) e.xPais = QStringLiteral("BRASIL");
    e.fone = Texto(node, QStringLiteral("fone"));
}

void TNFeXmlReader::LerEmit(const TDoxXmlNode* node)
{
    if (!node) return;
    TEmit& emitente = NFe->Emit;
    bool ok = false;
    // Issuer, recipient, pickup or delivery place and carrier share this helper for the CNPJ or
    // CPF choice.
    emitente.CNPJCPF = LerCNPJCPF(node);
    emitente.xNome = Texto(node, QStringLiteral("xNome"));
    emitente.xFant = Texto(node, QStringLiteral("xFant"));
    emitente.IE = Texto(node, QStringLiteral("IE"));
    emitente.IEST = Texto(node, QStringLiteral("IEST"));
    emitente.IM = Texto(node, QStringLiteral("IM"));
    emitente.CNAE = Texto(node, QStringLiteral("CNAE"));
    emitente.CRT = StrToCRT(ok, Texto(node, QStringLiteral("CRT")));
    emitente.ISUFEmit = Texto(node, QStringLiteral("ISUFEmit"));
    // The address is a separate optional group; when it is missing, the issuer's other fields are
    // still read.
    LerEnderEmit(Filho(node, QStringLiteral("enderEmit")));
}

void TNFeXmlReader::LerEnderEmit(const TDoxXmlNode* node)
{
    LerEndereco(node, NFe->Emit.EnderEmit);
}

void TNFeXmlReader::LerAvulsa(const TDoxXmlNode* node)
{
    if (!node) return;
    // Group filled when a tax office issues the invoice; its dates have no time, so Data is used
    // and not DataHora.
    TAvulsa& a = NFe->Avulsa;
    a.CNPJ = Texto(node, QStringLiteral("CNPJ"));
    a.xOrgao = Texto(node, QStringLiteral("xOrgao"));
    a.matr = Texto(node, QStringLiteral("matr"));
    a.xAgente = Texto(node, QStringLiteral("xAgente"));
    a.fone = Texto(node, QStringLiteral("fone"));
    a.UF = Texto(node, QStringLiteral("UF"));
    a.nDAR = Texto(node, QStringLiteral("nDAR"));
    a.dEmi = Data(node, QStringLiteral("dEmi"));
    a.vDAR = Moeda(node, QStringLiteral("vDAR"), T::tcDecimal2);
    a.repEmi = Texto(node, QStringLiteral("repEmi"));
    a.dPag = Data(node, QStringLiteral("dPag"));
}

void TNFeXmlReader::LerDest(const TDoxXmlNode* node)
{
    TDest& dest = NFe->Dest;
    if (!node) {
        // An invoice may have no recipient, as in a sale to an unidentified consumer. The model
        // starts as contributor, so the indicator has to be changed here.
        dest.indIEDest = TindIEDest::inNaoContribuinte;
        return;
    }
    const int versao = Centesimos(VersaoLida());
    dest.CNPJCPF = LerCNPJCPF(node);
    if (versao >= 300) dest.idEstrangeiro = Texto(node, QStringLiteral("idEstrangeiro"));
    // Names get a second decoding because some documents carry entities escaped twice; the other
    // texts of the recipient are taken as the parser gives them.
    dest.xNome = DecodificarEntidadesHtml(Texto(node, QStringLiteral("xNome")));
    if (versao >= 300) {
        // 3.00 ainda não tinha o indicador: ausente mantém o valor do modelo.
        const QString ind = Texto(node, QStringLiteral("indIEDest"));
        if (!ind.isEmpty()) dest.indIEDest = StrToindIEDest(ind);
    }
    dest.IE = Texto(node, QStringLiteral("IE"));
    dest.ISUF = Texto(node, QStringLiteral("ISUF"));
    if (versao >= 300) dest.IM = Texto(node, QStringLiteral("IM"));
    dest.email = Texto(node, QStringLiteral("email"));
    LerEnderDest(Filho(node, QStringLiteral("enderDest")));
}

void TNFeXmlReader::LerEnderDest(const TDoxXmlNode* node)
{
    LerEndereco(node, NFe->Dest.EnderDest);
}

// Fills pickup and delivery places through their common base. Unlike LerEndereco it adds no
// default country, so an omitted one stays 0 with an empty name.
void TNFeXmlReader::LerLocal(const TDoxXmlNode* node, TLocal& l)
{
    if (!node) return;
    l.CNPJCPF = LerCNPJCPF(node);
    l.xNome = DecodificarEntidadesHtml(Texto(node, QStringLiteral("xNome")));
    l.xLgr = Texto(node, QStringLiteral("xLgr"));
    l.nro = Texto(node, QStringLiteral("nro"));
    l.xCpl = Texto(node, QStringLiteral("xCpl"));
    l.xBairro = Texto(node, QStringLiteral("xBairro"));
    l.cMun = Inteiro(node, QStringLiteral("cMun"));
    l.xMun = Texto(node, QStringLiteral("xMun"));
    l.UF = Texto(node, QStringLiteral("UF"));
    l.CEP = Inteiro(node, QStringLiteral("CEP"));
    l.cPais = Inteiro(node, QStringLiteral("cPais"));
    l.xPais = Texto(node, QStringLiteral("xPais"));
    l.fone = Texto(node, QStringLiteral("fone"));
    l.email = Texto(node, QStringLiteral("email"));
    l.IE = Texto(node, QStringLiteral("IE"));
}

void TNFeXmlReader::LerRetirada(const TDoxXmlNode* node)
{
    LerLocal(node, NFe->Retirada);
}

void TNFeXmlReader::LerEntrega(const TDoxXmlNode* node)
{
    LerLocal(node, NFe->Entrega);
}

void TNFeXmlReader::LerInfRespTec(const TDoxXmlNode* node)
{
    if (!node) return;
    // idCSRT is read as a number, so "01" becomes 1, while hashCSRT is copied as text.
    TinfRespTec& r = NFe->infRespTec;
    r.CNPJ = Texto(node, QStringLiteral("CNPJ"));
    r.xContato = Texto(node, QStringLiteral("xContato"));
    r.email = Texto(node, QStringLiteral("email"));
    r.fone = Texto(node, QStringLiteral("fone"));
    r.idCSRT = Inteiro(node, QStringLiteral("idCSRT"));
    r.hashCSRT = Texto(node, QStringLiteral("hashCSRT"));
}

void TNFeXmlReader::LerAgropecuario(const TDoxXmlNode* node)
{
    if (!node) return;
    Tagropecuario& agro = NFe->agropecuario;
    // The list is emptied whenever the group exists, even if the group brings only the transit
    // guide.
    agro.defensivo.Clear();
    for (const TDoxXmlNode* d : Filhos(node, QStringLiteral("defensivo"))) {
        TdefensivoCollectionItem& item = agro.defensivo.New();
        item.nReceituario = Texto(d, QStringLiteral("nReceituario"));
        item.CPFRespTec = Texto(d, QStringLiteral("CPFRespTec"));
    }
    if (const TDoxXmlNode* g = Filho(node, QStringLiteral("guiaTransito"))) {
        TguiaTransito& guia = agro.guiaTransito;
        guia.UFGuia = Texto(g, QStringLiteral("UFGuia"));
        guia.tpGuia = StrTotpGuia(Texto(g, QStringLiteral("tpGuia")));
        guia.serieGuia = Texto(g, QStringLiteral("serieGuia"));
        guia.nGuia = Texto(g, QStringLiteral("nGuia"));
    }
}

// ---------------------------------------------------------------------------
// Itens

void TNFeXmlReader::LerDet(const TDoxXmlNode* node)
{
    if (!node) return;
    TDetCollectionItem& item = NFe->Det.New();
    // Taken after New has added the item, so the count is the position from 1: the first det gets
    // 1, the third gets 3. The nItem attribute is not consulted.
    item.Prod.nItem = NFe->Det.Count();
    item.infAdProd = Texto(node, QStringLiteral("infAdProd"));
    // A missing prod or imposto does not drop the item; it stays in the list with default data, so
    // later positions do not shift.
    LerDetProd(&item, Filho(node, QStringLiteral("prod")));
    LerDetImposto(item, Filho(node, QStringLiteral("imposto")));
    // The returned percentage is a direct child of impostoDevol, but the amount lies one level
    // deeper, in IPI, which is tested separately.
    if (const TDoxXmlNode* devol = Filho(node, QStringLiteral("impostoDevol"))) {
        item.pDevol = Moeda(devol, QStringLiteral("pDevol"), T::tcDecimal2);
        if (const TDoxXmlNode* ipi = Filho(devol, QStringLiteral("IPI")))
            item.vIPIDevol = Moeda(ipi, QStringLiteral("vIPIDevol"), T::tcDecimal2);
    }
    LerDetObsItem(item, Filho(node, QStringLiteral("obsItem")));
    // Read from det itself, next to prod and imposto.
    item.vItem = Moeda(node, QStringLiteral("vItem"), T::tcDecimal2);
    LerDFeReferenciado(Filho(node, QStringLiteral("DFeReferenciado")), item.DFeReferenciado);
}

void TNFeXmlReader::LerDetProd(TDetCollectionItem* item, const TDoxXmlNode* node)
{
    if (!item || !node) return;
    TProd& p = item->Prod;
    // Worked out once, as it guards a block of elements that are read only from 4.00 on.
    const bool v400 = Centesimos(VersaoLida()) >= 400;

    p.cProd = Texto(node, QStringLiteral("cProd"));
    p.cEAN = Texto(node, QStringLiteral("cEAN"));
    p.cBarra = Texto(node, QStringLiteral("cBarra"));
    p.xProd = Texto(node, QStringLiteral("xProd"));
    p.NCM = Texto(node, QStringLiteral("NCM"));
    p.CEST = Texto(node, QStringLiteral("CEST"));
    if (v400) {
        const QString esc = Texto(node, QStringLiteral("indEscala"));
        // Empty means not informed, "N" means not relevant, and another text such as "S" counts as
        // relevant.
        if (esc.isEmpty())
            p.indEscala = TpcnIndEscala::ieNenhum;
        else if (esc == QLatin1String("N"))
            p.indEscala = TpcnIndEscala::ieNaoRelevante;
        else
            p.indEscala = TpcnIndEscala::ieRelevante;
        p.CNPJFab = Texto(node, QStringLiteral("CNPJFab"));
        p.cBenef = Texto(node, QStringLiteral("cBenef"));
        p.CredPresumido.Clear();
        // Each gCred becomes one entry: the rate is read with four places and the value with two,
        // both as double.
        for (const TDoxXmlNode* g : Filhos(node, QStringLiteral("gCred"))) {
            TCredPresumidoCollectionItem& c = p.CredPresumido.New();
            c.cCredPresumido = Texto(g, QStringLiteral("cCredPresumido"));
            c.pCredPresumido = Decimal(g, QStringLiteral("pCredPresumido"), T::tcDecimal4);
            c.vCredPresumido = Decimal(g, QStringLiteral("vCredPresumido"), T::tcDecimal2);
        }
    }
    p.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(Texto(node, QStringLiteral("tpCredPresIBSZFM")));
    p.EXTIPI = Texto(node, QStringLiteral("EXTIPI"));
    // Goes through the digits type, unlike the texts around it, and is still stored as a string.
    p.CFOP = ObterConteudo(Filho(node, QStringLiteral("CFOP")), T::tcDigitos).toString();
    p.uCom = Texto(node, QStringLiteral("uCom"));
    p.qCom = Moeda(node, QStringLiteral("qCom"), T::tcDecimal4);
    // Up to ten places, so the field is a double; the quantity above is a Currency with four.
    p.vUnCom = Decimal(node, QStringLiteral("vUnCom"), T::tcDecimal10);
    p.vProd = Moeda(node, QStringLiteral("vProd"), T::tcDecimal2);
    p.cEANTrib = Texto(node, QStringLiteral("cEANTrib"));
    p.cBarraTrib = Texto(node, QStringLiteral("cBarraTrib"));
    p.uTrib = Texto(node, QStringLiteral("uTrib"));
    p.qTrib = Moeda(node, QStringLiteral("qTrib"), T::tcDecimal4);
    p.vUnTrib = Decimal(node, QStringLiteral("vUnTrib"), T::tcDecimal10);
    p.vFrete = Moeda(node, QStringLiteral("vFrete"), T::tcDecimal2);
    p.vSeg = Moeda(node, QStringLiteral("vSeg"), T::tcDecimal2);
    p.vDesc = Moeda(node, QStringLiteral("vDesc"), T::tcDecimal2);
    p.vOutro = Moeda(node, QStringLiteral("vOutro"), T::tcDecimal2);
    // Only "1" adds the item to the total; a missing element is read as indTot0, although the
    // model starts at indTot1.
    p.indTot = Texto(node, QStringLiteral("indTot")) == QLatin1String("1") ? TindTot::indTot1 : TindTot::indTot0;
    p.xPed = Texto(node, QStringLiteral("xPed"));
    p.nItemPed = Texto(node, QStringLiteral("nItemPed"));
    p.nRECOPI = Texto(node, QStringLiteral("nRECOPI"));
    p.nFCI = Texto(node, QStringLiteral("nFCI"));
    p.indBemMovelUsado = StrToIndicadorEx(Texto(node, QStringLiteral("indBemMovelUsado")));

    p.NVE.Clear();
    // NVE is a repeated element whose own content is the value, so the node text is read directly
    // instead of looking for a child.
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("NVE"))) p.NVE.New().NVE = ObterTextoNode(n);

    // These groups may repeat, and each node goes to its helper in document order, with the
    // product as target.
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("DI"))) LerDetProdDI(p, n);
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("detExport"))) LerDetProddetExport(p, n);
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("rastro"))) LerDetProdRastro(p, n);
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("med"))) LerDetProdMed(p, n);
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("arma"))) LerDetProdArma(p, n);
    // Vehicle and fuel are single groups held by value, so only the first node counts and a
    // missing one leaves the defaults.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("veicProd"))) LerDetProdVeicProd(p, n);
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("comb"))) LerDetProdComb(p, n);
}

// ---------------------------------------------------------------------------
// Totais

void TNFeXmlReader::LerTotal(const TDoxXmlNode* node)
{
    // Without a total group the earlier totals stay as they are.
    if (!node) return;
    TTotal& total = NFe->Total;
    const auto d2 = T::tcDecimal2;
    // The figures are copied from the document and not summed from the items, so differences
    // between the two are preserved.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("ICMSTot"))) {
        TICMSTot& t = total.ICMSTot;
        t.vBC = Moeda(n, QStringLiteral("vBC"), d2);
        t.vICMS = Moeda(n, QStringLiteral("vICMS"), d2);
        t.vICMSDeson = Moeda(n, QStringLiteral("vICMSDeson"), d2);
        t.vFCPUFDest = Moeda(n, QStringLiteral("vFCPUFDest"), d2);
        t.vICMSUFDest = Moeda(n, QStringLiteral("vICMSUFDest"), d2);
        t.vICMSUFRemet = Moeda(n, QStringLiteral("vICMSUFRemet"), d2);
        t.vFCP = Moeda(n, QStringLiteral("vFCP"), d2);
        t.vBCST = Moeda(n, QStringLiteral("vBCST"), d2);
        t.vST = Moeda(n, QStringLiteral("vST"), d2);
        t.vFCPST = Moeda(n, QStringLiteral("vFCPST"), d2);
        t.vFCPSTRet = Moeda(n, QStringLiteral("vFCPSTRet"), d2);
        // Quantities also pass the two-place type, but Moeda uses it only if the direct conversion
        // of the text is refused.
        t.qBCMono = Moeda(n, QStringLiteral("qBCMono"), d2);
        t.vICMSMono = Moeda(n, QStringLiteral("vICMSMono"), d2);
        t.qBCMonoReten = Moeda(n, QStringLiteral("qBCMonoReten"), d2);
        t.vICMSMonoReten = Moeda(n, QStringLiteral("vICMSMonoReten"), d2);
        t.qBCMonoRet = Moeda(n, QStringLiteral("qBCMonoRet"), d2);
        t.vICMSMonoRet = Moeda(n, QStringLiteral("vICMSMonoRet"), d2);
        t.vProd = Moeda(n, QStringLiteral("vProd"), d2);
        t.vFrete = Moeda(n, QStringLiteral("vFrete"), d2);
        t.vSeg = Moeda(n, QStringLiteral("vSeg"), d2);
        t.vDesc = Moeda(n, QStringLiteral("vDesc"), d2);
        t.vII = Moeda(n, QStringLiteral("vII"), d2);
        t.vIPI = Moeda(n, QStringLiteral("vIPI"), d2);
        t.vIPIDevol = Moeda(n, QStringLiteral("vIPIDevol"), d2);
        t.vPIS = Moeda(n, QStringLiteral("vPIS"), d2);
        t.vCOFINS = Moeda(n, QStringLiteral("vCOFINS"), d2);
        t.vOutro = Moeda(n, QStringLiteral("vOutro"), d2);
        t.vNF = Moeda(n, QStringLiteral("vNF"), d2);
        t.vTotTrib = Moeda(n, QStringLiteral("vTotTrib"), d2);
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("ISSQNtot"))) {
        TISSQNtot& t = total.ISSQNtot;
        t.vServ = Moeda(n, QStringLiteral("vServ"), d2);
        t.vBC = Moeda(n, QStringLiteral("vBC"), d2);
        t.vISS = Moeda(n, QStringLiteral("vISS"), d2);
        t.vPIS = Moeda(n, QStringLiteral("vPIS"), d2);
        t.vCOFINS = Moeda(n, QStringLiteral("vCOFINS"), d2);
        // These service fields are read from 3.00 on; for older documents they keep the model's
        // values.
        if (Centesimos(VersaoLida()) >= 300) {
            t.dCompet = Data(n, QStringLiteral("dCompet"));
            t.vDeducao = Moeda(n, QStringLiteral("vDeducao"), d2);
            t.vOutro = Moeda(n, QStringLiteral("vOutro"), d2);
            t.vDescIncond = Moeda(n, QStringLiteral("vDescIncond"), d2);
            t.vDescCond = Moeda(n, QStringLiteral("vDescCond"), d2);
            t.vISSRet = Moeda(n, QStringLiteral("vISSRet"), d2);
            const QString reg = Texto(n, QStringLiteral("cRegTrib"));
            // Replaces the model's default, which is a real regime, so a missing element does not
            // look like a declared one. The converter is called only with text.
            t.cRegTrib = reg.isEmpty() ? TRegTribISSQN::RTISSNenhum : StrToRegTribISSQN(reg);
        }
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("retTrib"))) {
        TretTrib& t = total.retTrib;
        t.vRetPIS = Moeda(n, QStringLiteral("vRetPIS"), d2);
        t.vRetCOFINS = Moeda(n, QStringLiteral("vRetCOFINS"), d2);
        t.vRetCSLL = Moeda(n, QStringLiteral("vRetCSLL"), d2);
        t.vBCIRRF = Moeda(n, QStringLiteral("vBCIRRF"), d2);
        t.vIRRF = Moeda(n, QStringLiteral("vIRRF"), d2);
        t.vBCRetPrev = Moeda(n, QStringLiteral("vBCRetPrev"), d2);
        t.vRetPrev = Moeda(n, QStringLiteral("vRetPrev"), d2);
    }
    // The two groups of the tax reform have readers of their own, which receive the part of the
    // model to fill.
    LerISTot(Filho(node, QStringLiteral("ISTot")), total.ISTot);
    LerIBSCBSTot(Filho(node, QStringLiteral("IBSCBSTot")), total.IBSCBSTot);
    // A direct child of total, not of one of the groups above, and stored as double.
    total.vNFTot = Decimal(node, QStringLiteral("vNFTot"), d2);
}

// ---------------------------------------------------------------------------
// Transporte, cobrança e pagamento

void TNFeXmlReader::LerTransp(const TDoxXmlNode* node)
{
    if (!node) return;
    TTransp& t = NFe->Transp;
    bool ok = false;
    t.modFrete = StrToModalidadeFrete(ok, Texto(node, QStringLiteral("modFrete")));
    // Each part of the transport is optional by itself, so a missing carrier does not prevent
    // reading vehicle or volumes.
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("transporta"))) {
        TTransporta& tr = t.Transporta;
        tr.CNPJCPF = LerCNPJCPF(n);
        // Same second decoding of entities as for the recipient's name.
        tr.xNome = DecodificarEntidadesHtml(Texto(n, QStringLiteral("xNome")));
        tr.IE = Texto(n, QStringLiteral("IE"));
        tr.xEnder = Texto(n, QStringLiteral("xEnder"));
        tr.xMun = Texto(n, QStringLiteral("xMun"));
        tr.UF = Texto(n, QStringLiteral("UF"));
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("retTransp"))) {
        TretTransp& r = t.retTransp;
        r.vServ = Moeda(n, QStringLiteral("vServ"), T::tcDecimal2);
        r.vBCRet = Moeda(n, QStringLiteral("vBCRet"), T::tcDecimal2);
        r.pICMSRet = Moeda(n, QStringLiteral("pICMSRet"), T::tcDecimal2);
        r.vICMSRet = Moeda(n, QStringLiteral("vICMSRet"), T::tcDecimal2);
        r.CFOP = Texto(n, QStringLiteral("CFOP"));
        r.cMunFG = Inteiro(n, QStringLiteral("cMunFG"));
    }
    if (const TDoxXmlNode* n = Filho(node, QStringLiteral("veicTransp"))) {
        // Only one towing vehicle exists, so its fields are set in place; the trailers below form
        // a list.
        t.veicTransp.placa = Texto(n, QStringLiteral("placa"));
        t.veicTransp.UF = Texto(n, QStringLiteral("UF"));
        t.veicTransp.RNTC = Texto(n, QStringLiteral("RNTC"));
    }
    t.Reboque.Clear();
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("reboque"))) {
        TReboqueCollectionItem& r = t.Reboque.New();
        r.placa = Texto(n, QStringLiteral("placa"));
        r.UF = Texto(n, QStringLiteral("UF"));
        r.RNTC = Texto(n, QStringLiteral("RNTC"));
    }
    t.vagao = Texto(node, QStringLiteral("vagao"));
    t.balsa = Texto(node, QStringLiteral("balsa"));
    // LerTranspVol adds to this list of the model itself, so it has to be emptied before the loop.
    t.Vol.Clear();
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("vol"))) LerTranspVol(n);
}

void TNFeXmlReader::LerTranspVol(const TDoxXmlNode* node)
{
    if (!node) return;
    TVolCollectionItem& vol = NFe->Transp.Vol.New();
    vol.qVol = Inteiro(node, QStringLiteral("qVol"));
    vol.esp = Texto(node, QStringLiteral("esp"));
    vol.marca = Texto(node, QStringLiteral("marca"));
    vol.nVol = Texto(node, QStringLiteral("nVol"));
    // Weights have three places, which fit in the four of Currency: 12.345 is stored exactly.
    vol.pesoL = Moeda(node, QStringLiteral("pesoL"), T::tcDecimal3);
    vol.pesoB = Moeda(node, QStringLiteral("pesoB"), T::tcDecimal3);
    vol.Lacres.Clear();
    // Each lacres element carries one nLacre, so a volume with three seals has three of these
    // elements.
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("lacres")))
        vol.Lacres.New().nLacre = Texto(n, QStringLiteral("nLacre"));
}

// Reads the billing data and then the payments. Only the payments depend on the version.
void TNFeXmlReader::LerCobrPag(const TDoxXmlNode* infNFe)
{
    if (!infNFe) return;
    TNFe& nfe = *NFe;
    if (const TDoxXmlNode* cobr = infNFe->Children().FindAnyNs(QStringLiteral("cobr"))) {
        // The invoice summary and the instalments are independent: cobr may bring dup entries
        // without fat.
        if (const TDoxXmlNode* fat = cobr->Children().FindAnyNs(QStringLiteral("fat"))) {
            nfe.Cobr.Fat.nFat = Texto(fat, QStringLiteral("nFat"));
            nfe.Cobr.Fat.vOrig = Moeda(fat, QStringLiteral("vOrig"), T::tcDecimal2);
            nfe.Cobr.Fat.vDesc = Moeda(fat, QStringLiteral("vDesc"), T::tcDecimal2);
            nfe.Cobr.Fat.vLiq = Moeda(fat, QStringLiteral("vLiq"), T::tcDecimal2);
        }
        nfe.Cobr.Dup.Clear();
        for (const TDoxXmlNode* n : cobr->Children().FindAllAnyNs(QStringLiteral("dup"))) {
            TDupCollectionItem& d = nfe.Cobr.Dup.New();
            d.nDup = Texto(n, QStringLiteral("nDup"));
            d.dVenc = Data(n, QStringLiteral("dVenc"));
            d.vDup = Moeda(n, QStringLiteral("vDup"), T::tcDecimal2);
        }
    }

    const int versao = Centesimos(VersaoLida());
    // Older layouts have no payment group, so the list is left untouched; their payment indicator
    // is read in LerIde.
    if (versao < 300) return;
    nfe.pag.Clear();
    // Only 4.00 carries change, so it is zeroed here; otherwise a 3.10 document read into a used
    // object would keep the earlier amount.
    nfe.pag.vTroco = Currency();
    std::vector<TDoxXmlNode*> pagamentos;
    // The nesting differs. In 4.00 a single pag holds several detPag, so cash and card are two
    // detPag; in 3.10 the same sale has two pag elements directly under infNFe. Either way the
    // loop below sees one node per payment.
    if (versao >= 400) {
        const TDoxXmlNode* pag = infNFe->Children().FindAnyNs(QStringLiteral("pag"));
        // The list was already emptied, so a 4.00 document without pag ends with no payments and
        // zero change.
        if (!pag) return;
        nfe.pag.vTroco = Moeda(pag, QStringLiteral("vTroco"), T::tcDecimal2);
        pagamentos = pag->Children().FindAllAnyNs(QStringLiteral("detPag"));
    } else {
        pagamentos = infNFe->Children().FindAllAnyNs(QStringLiteral("pag"));
    }
    bool ok = false;
    for (const TDoxXmlNode* n : pagamentos) {
        TpagCollectionItem& p = nfe.pag.New();
        p.indPag = StrToIndicadorPagamento(Texto(n, QStringLiteral("indPag")));
        p.tPag = StrTotPag(ok, Texto(n, QStringLiteral("tPag")));
        p.xPag = Texto(n, QStringLiteral("xPag"));
        p.vPag = Moeda(n, QStringLiteral("vPag"), T::tcDecimal2);
        p.dPag = Data(n, QStringLiteral("dPag"));
        p.CNPJPag = Texto(n, QStringLiteral("CNPJPag"));
        p.UFPag = Texto(n, QStringLiteral("UFPag"));
        // Only card payments bring this group; for the rest, type of integration and card brand
        // keep their "not informed" values.
        if (const TDoxXmlNode* card = Filho(n, QStringLiteral("card"))) {
            p.tpIntegra = StrTotpIntegra(Texto(card, QStringLiteral("tpIntegra")));
            p.CNPJ = Texto(card, QStringLiteral("CNPJ"));
            p.tBand = StrTotBand(ok, Texto(card, QStringLiteral("tBand")));
            p.cAut = Texto(card, QStringLiteral("cAut"));
            p.CNPJReceb = Texto(card, QStringLiteral("CNPJReceb"));
            p.idTermPag = Texto(card, QStringLiteral("idTermPag"));
        }
    }
}

// ---------------------------------------------------------------------------
// Grupos do fim do documento

void TNFeXmlReader::LerInfIntermed(const TDoxXmlNode* node)
{
    if (!node) return;
    // CNPJ and registration of the intermediary of the sale, both kept as text.
    NFe->infIntermed.CNPJ = Texto(node, QStringLiteral("CNPJ"));
    NFe->infIntermed.idCadIntTran = Texto(node, QStringLiteral("idCadIntTran"));
}

void TNFeXmlReader::LerInfAdic(const TDoxXmlNode* node)
{
    if (!node) return;
    TInfAdic& a = NFe->InfAdic;
    a.infAdFisco = Texto(node, QStringLiteral("infAdFisco"));
    a.infCpl = Texto(node, QStringLiteral("infCpl"));
    a.obsCont.Clear();
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("obsCont"))) {
        TobsContCollectionItem& o = a.obsCont.New();
        // The field name is an attribute and the text a child element, hence two different
        // readers.
        o.xCampo = Atributo(n, QStringLiteral("xCampo"));
        o.xTexto = Texto(n, QStringLiteral("xTexto"));
    }
    // The notes for the tax office have the same shape but their own list, and are emptied
    // separately.
    a.obsFisco.Clear();
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("obsFisco"))) {
        TobsFiscoCollectionItem& o = a.obsFisco.New();
        o.xCampo = Atributo(n, QStringLiteral("xCampo"));
        o.xTexto = Texto(n, QStringLiteral("xTexto"));
    }
    a.procRef.Clear();
    bool ok = false;
    // One entry per referred process, with its codes converted to enum values.
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("procRef"))) {
        TprocRefCollectionItem& p = a.procRef.New();
        p.nProc = Texto(n, QStringLiteral("nProc"));
        p.indProc = StrToindProc(ok, Texto(n, QStringLiteral("indProc")));
        p.tpAto = StrTotpAto(ok, Texto(n, QStringLiteral("tpAto")));
    }
}

void TNFeXmlReader::LerExporta(const TDoxXmlNode* node)
{
    if (!node) return;
    // Elements of old and new layouts are read without looking at the version; those the document
    // lacks are stored as empty text.
    TExporta& e = NFe->exporta;
    e.UFEmbarq = Texto(node, QStringLiteral("UFEmbarq"));
    e.xLocEmbarq = Texto(node, QStringLiteral("xLocEmbarq"));
    e.UFSaidaPais = Texto(node, QStringLiteral("UFSaidaPais"));
    e.xLocExporta = Texto(node, QStringLiteral("xLocExporta"));
    e.xLocDespacho = Texto(node, QStringLiteral("xLocDespacho"));
}

void TNFeXmlReader::LerCompra(const TDoxXmlNode* node)
{
    if (!node) return;
    NFe->compra.xNEmp = Texto(node, QStringLiteral("xNEmp"));
    // The order number of the whole invoice; each product has an xPed of its own.
    NFe->compra.xPed = Texto(node, QStringLiteral("xPed"));
    NFe->compra.xCont = Texto(node, QStringLiteral("xCont"));
}

void TNFeXmlReader::LerCana(const TDoxXmlNode* node)
{
    if (!node) return;
    Tcana& c = NFe->cana;
    c.safra = Texto(node, QStringLiteral("safra"));
    c.ref = Texto(node, QStringLiteral("ref"));
    c.fordia.Clear();
    // The element is "forDia" although the list is called fordia, and the search uses the XML
    // spelling.
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("forDia"))) {
        const QString dia = Atributo(n, QStringLiteral("dia"));
        bool ok = false;
        const int valor = dia.toInt(&ok, 10);
        // Unlike most values here, a day that is not a whole number stops the reading. The check
        // comes before New, so no entry without a day is left in the list, though days already
        // read remain.
        if (!ok) throw EDoxXmlException(QStringLiteral("'%1' não é um valor inteiro válido").arg(dia));
        TForDiaCollectionItem& f = c.fordia.New();
        f.dia = valor;
        // The text may have up to ten places, but the field is a Currency and keeps four.
        f.qtde = Moeda(n, QStringLiteral("qtde"), T::tcDecimal10);
    }
    // The totals are double and so keep more places than the daily quantities; adding up fordia
    // may not match them exactly.
    c.qTotMes = Decimal(node, QStringLiteral("qTotMes"), T::tcDecimal10);
    c.qTotAnt = Decimal(node, QStringLiteral("qTotAnt"), T::tcDecimal10);
    c.qTotGer = Decimal(node, QStringLiteral("qTotGer"), T::tcDecimal10);
    c.deduc.Clear();
    for (const TDoxXmlNode* n : Filhos(node, QStringLiteral("deduc"))) {
        TDeducCollectionItem& d = c.deduc.New();
        d.xDed = Texto(n, QStringLiteral("xDed"));
        d.vDed = Moeda(n, QStringLiteral("vDed"), T::tcDecimal2);
    }
    // The three amounts are copied as declared, without checking them against the deductions just
    // read.
    c.vFor = Moeda(node, QStringLiteral("vFor"), T::tcDecimal2);
    c.vTotDed = Moeda(node, QStringLiteral("vTotDed"), T::tcDecimal2);
    c.vLiqFor = Moeda(node, QStringLiteral("vLiqFor"), T::tcDecimal2);
}
