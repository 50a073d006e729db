/*
 * Reads the XML of a CT-e and fills a TCTe object supplied by the caller. LerXml checks the
 * destination and the input, unwraps the envelope, reads ide first and then picks one of three
 * layouts from tpCTe: GTV-e, simplified, or the general one, which splits again on model 57. The
 * free functions fill structures shared by several layouts, while the Ler methods write straight
 * into CTe and rely on LerXml having checked it. A null group normally returns at once and leaves
 * its part of the destination as it was, so the object should start out fresh. Structural errors
 * leave by exception, with the fields read so far already written.
 */
#include "fiscal/cte/pcteCTeR.h"

#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxDFeFormas.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/cte/pcteLeituraApoio.h"
#include "fiscal/engine/pcnLeituraDFe.h"

namespace cte {

using namespace DoxDFeLeitura;
using namespace cte_leitura;
using T = TTipoCampoXml;
using No = const TDoxXmlNode*;

namespace {

// Filho pelo nome completo, como escrito (prefixo incluído).
No Exato(No node, const QString& nome)
{
    // The name is matched as a whole, so a tag written with another prefix is not found. The null
    // test lets calls be chained on a group that may be absent.
    return node ? node->Children().Find(nome) : nullptr;
}

std::vector<TDoxXmlNode*> ExatosTodos(No node, const QString& nome)
{
    // The vector holds pointers to nodes of the tree, not copies, so they are usable only while
    // the document is loaded.
    return node ? node->Children().FindAll(nome) : std::vector<TDoxXmlNode*>();
}

QString TextoExato(No node, const QString& nome)
{
    // An absent node reaches ObterValorNode as null, so callers here read optional fields without
    // testing for the tag first.
    return ObterValorNode(Exato(node, nome), T::tcTexto).toString();
}

// Texto convertido em número inteiro: ausente ou não numérico lança.
int InteiroDoTexto(No node, const char* nome)
{
    // Works on the text instead of a numeric read so that an empty tag can be told from a zero.
    // "57" gives 57, while "", "5A" or a number too large for int make toInt report failure and
    // the reading stops, with the offending text in the message.
    const QString texto = Tx(node, nome);
    bool ok = false;
    const int v = texto.toInt(&ok);
    if (!ok)
        throw EDoxXmlException(QStringLiteral("Node <") + QLatin1String(nome) + QStringLiteral("> com conteúdo inválido. ")
                               + texto);
    return v;
}

double Dbl(No node, const char* nome)
{
    // Values read here go through tcDecimal4. The calls in this code use it for apportioned
    // quantities, GTV-e amounts and vTotDFe; the other amounts are read with Din.
    return Decimal(node, QLatin1String(nome), T::tcDecimal4);
}

double DblExato(No node, const char* nome)
{
    // Same decimal type as Dbl, but the child is looked up by its exact name. The IBSCBS and
    // gCompraGov groups take their numbers this way.
    return ObterValorNode(Exato(node, QLatin1String(nome)), T::tcDecimal4).toDouble();
}

QDate Dt(No node, const char* nome)
{
    return Data(node, QLatin1String(nome));
}

QTime Hora(No node, const char* nome)
{
    // Converts with tcHora and keeps only the time; it serves the hours of the delivery group in
    // LerCompl.
    return ObterValorNode(Filho(node, QLatin1String(nome)), T::tcHora).toTime();
}

std::vector<TDoxXmlNode*> Todos(No node, const char* nome)
{
    return Filhos(node, QLatin1String(nome));
}

// Conversor do CT-e: o ok é ignorado (sem código, o primeiro valor).
template <typename E>
E Cod(E (*conv)(bool&, const QString&), const QString& texto)
{
    bool ok = false;
    // An empty text is converted like any other and ends in that first value. Where absence has to
    // stay distinguishable from the first code, the caller tests the text before calling, as
    // LerIde does with retira.
    return conv(ok, texto);
}

// Fields common to all the address types. It does not test n: LerEndereco, LerEnderEmit and the
// ferroEnv loop in LerModal check the node before calling, and a new caller should do the same.
void LerEnderecoBase(No n, TEnderecoBase& e)
{
    e.xLgr = Tx(n, "xLgr");
    e.nro = Tx(n, "nro");
    e.xCpl = Tx(n, "xCpl");
    e.xBairro = Tx(n, "xBairro");
    e.cMun = In(n, "cMun");
    e.xMun = Tx(n, "xMun");
    e.CEP = In(n, "CEP");
    e.UF = Tx(n, "UF");
}

// Address with country, used for the parties of the document. When the group is absent the
// destination keeps its values.
void LerEndereco(No n, TEndereco& e)
{
    if (!n) return;
    LerEnderecoBase(n, e);
    e.cPais = In(n, "cPais");
    e.xPais = Tx(n, "xPais");
}

// Address with phone and no country. Besides the issuer it also serves the origem and destino
// groups of the GTV-e, which share the type.
void LerEnderEmit(No n, TEnderEmit& e)
{
    if (!n) return;
    LerEnderecoBase(n, e);
    e.fone = Tx(n, "fone");
}

// One routine for both ObsCont and ObsFisco, since the two lists have the same type. The field
// name comes from an attribute and the text from a child tag. Items are added after whatever the
// list already holds.
void LerObs(No pai, const char* nome, TObsContCollection& lista)
{
    for (No o : Todos(pai, nome)) {
        auto& item = lista.New();
        item.xCampo = Atributo(o, QStringLiteral("xCampo"));
        item.xTexto = Tx(o, "xTexto");
    }
}

// Reads the price components directly under pai, which is vPrest in the general layout and each
// det in the simplified one. The list is emptied first, so the result mirrors this parent alone.
void LerComp(No pai, TCompCollection& lista)
{
    lista.Clear();
    for (No c : Todos(pai, "Comp")) {
        auto& item = lista.New();
        item.xNome = Tx(c, "xNome");
        item.vComp = Din(c, "vComp");
    }
}

// Fills whichever TInfCarga it is given: the one inside infCTeNorm, or the one at the top of the
// document in the simplified layout.
void LerInfCarga(No n, TInfCarga& c)
{
    if (!n) return;
    c.vCarga = Din(n, "vCarga");
    c.proPred = Tx(n, "proPred");
    c.xOutCat = Tx(n, "xOutCat");
    c.vCargaAverb = Din(n, "vCargaAverb");
    // Emptied only after the null test at the top, so an absent infCarga also leaves the old
    // quantities in place.
    c.infQ.Clear();
    for (No q : Todos(n, "infQ")) {
        auto& item = c.infQ.New();
        // The number is cast straight to the enum with no conversion table, so the numeric values
        // of TUnidMed have to match the XML codes: "01" becomes TUnidMed(1). An absent or
        // non-numeric code throws, but a number outside the enum is not refused here.
        item.cUnid = TUnidMed(InteiroDoTexto(q, "cUnid"));
        item.tpMed = Tx(q, "tpMed");
        item.qCarga = Din(q, "qCarga");
    }
}

// The seal tag changes with its parent, hence the grupo parameter: lacUnidCarga, lacUnidTransp,
// lacRodo or lacre. The number inside is nLacre in every one of them.
void LerLacres(No pai, const char* grupo, TLacreCollection& lista)
{
    lista.Clear();
    for (No l : Todos(pai, grupo)) lista.New().nLacre = Tx(l, "nLacre");
}

// Called at two levels by LerUnidades: for the cargo units inside a transport unit and for those
// placed directly under the fiscal document.
void LerUnidCarga(No pai, TinfUnidCargaCollection& lista)
{
    lista.Clear();
    for (No u : Todos(pai, "infUnidCarga")) {
        auto& item = lista.New();
        item.tpUnidCarga = StrToUnidCarga(Tx(u, "tpUnidCarga"));
        item.idUnidCarga = Tx(u, "idUnidCarga");
        item.qtdRat = Dbl(u, "qtdRat");
        LerLacres(u, "lacUnidCarga", item.lacUnidCarga);
    }
}

// Fills two separate lists from one parent. Cargo units found under a transport unit stay in that
// unit's own list; those found under pai itself go to carga. A document with one transport unit
// holding two cargo units, plus one loose cargo unit, gives transp with 1 item (2 inside) and
// carga with 1.
void LerUnidades(No pai, TinfUnidTranspCollection& transp, TinfUnidCargaCollection& carga)
{
    transp.Clear();
    for (No u : Todos(pai, "infUnidTransp")) {
        auto& item = transp.New();
        item.tpUnidTransp = StrToUnidTransp(Tx(u, "tpUnidTransp"));
        item.idUnidTransp = Tx(u, "idUnidTransp");
        item.qtdRat = Dbl(u, "qtdRat");
        LerLacres(u, "lacUnidTransp", item.lacUnidTransp);
        LerUnidCarga(u, item.infUnidCarga);
    }
    LerUnidCarga(pai, carga);
}

// Shared by infDoc of the normal CT-e and by each det of the simplified one, which name the key
// differently.
void LerInfNFe(No pai, TInfNFeCollection& lista)
{
    lista.Clear();
    for (No n : Todos(pai, "infNFe")) {
        auto& item = lista.New();
        item.chave = Tx(n, "chave");
        // chave is tried first and chNFe only when it comes back empty, so both spellings of the
        // tag end in the same field.
        if (item.chave.isEmpty()) item.chave = Tx(n, "chNFe");
        item.PIN = Tx(n, "PIN");
        item.dPrev = Dt(n, "dPrev");
        LerUnidades(n, item.infUnidTransp, item.infUnidCarga);
    }
}

// Billing data: one invoice and its instalments. Both infCTeNorm and the simplified layout pass
// their own TCobr here.
void LerCobr(No n, TCobr& c)
{
    if (!n) return;
    if (No fat = F(n, "fat")) {
        c.fat.nFat = Tx(fat, "nFat");
        c.fat.vOrig = Din(fat, "vOrig");
        c.fat.vDesc = Din(fat, "vDesc");
        c.fat.vLiq = Din(fat, "vLiq");
    }
    // Outside the fat test because instalments are read even when the invoice group is absent.
    c.dup.Clear();
    for (No d : Todos(n, "dup")) {
        auto& item = c.dup.New();
        item.nDup = Tx(d, "nDup");
        item.dVenc = Dt(d, "dVenc");
        item.vDup = Din(d, "vDup");
    }
}

// Substitution data, read for the normal and the simplified layouts. tomaICMS and tomaNaoICMS are
// tested separately, so whichever is present is read and the other keeps its initial values.
void LerInfCteSub(No n, TInfCteSub& s)
{
    if (!n) return;
    s.chCte = Tx(n, "chCte");
    s.refCteAnu = Tx(n, "refCteAnu");
    const QString altera = Tx(n, "indAlteraToma");
    // Converted only when there is text, so an absent tag leaves the indicator at its initial
    // value instead of the result of converting an empty string.
    if (!altera.isEmpty()) s.indAlteraToma = StrToIndicador(altera);
    if (No t = F(n, "tomaICMS")) {
        s.tomaICMS.refNFe = Tx(t, "refNFe");
        s.tomaICMS.refCte = Tx(t, "refCte");
        if (No r = F(t, "refNF")) {
            TRefNF& ref = s.tomaICMS.refNF;
            // The document number is stored in a single CNPJCPF field, whichever of the two
            // identifies the party.
            ref.CNPJCPF = CNPJCPF(r);
            ref.mod = Tx(r, "mod");
            ref.serie = In(r, "serie");
            ref.subserie = In(r, "subserie");
            ref.nro = In(r, "nro");
            ref.valor = Din(r, "valor");
            ref.dEmi = Dt(r, "dEmi");
        }
    }
    if (No t = F(n, "tomaNaoICMS")) s.tomaNaoICMS.refCteAnu = Tx(t, "refCteAnu");
}

// Road data for the normal and the simplified layouts, written into the structure received. Each
// list is emptied before its loop, so a second read into the same object does not duplicate items.
void LerRodo(No n, TRodo& r)
{
    if (!n) return;
    r.RNTRC = Tx(n, "RNTRC");
    r.dPrev = Dt(n, "dPrev");
    // An absent lota is not left alone: Cod converts the empty text and the first value of the
    // table is stored.
    r.lota = Cod(StrToLotacaoCTe, Tx(n, "lota"));
    r.CIOT = Tx(n, "CIOT");
    r.occ.Clear();
    for (No o : Todos(n, "occ")) {
        auto& item = r.occ.New();
        item.serie = Tx(o, "serie");
        item.nOcc = In(o, "nOcc");
        item.dEmi = Dt(o, "dEmi");
        if (No e = F(o, "emiOcc")) {
            item.emiOcc.CNPJ = Tx(e, "CNPJ");
            item.emiOcc.cInt = Tx(e, "cInt");
            item.emiOcc.IE = Tx(e, "IE");
            item.emiOcc.UF = Tx(e, "UF");
            item.emiOcc.fone = Tx(e, "fone");
        }
    }
    r.valePed.Clear();
    for (No v : Todos(n, "valePed")) {
        auto& item = r.valePed.New();
        item.CNPJForn = Tx(v, "CNPJForn");
        item.nCompra = Tx(v, "nCompra");
        item.CNPJPg = Tx(v, "CNPJPg");
        item.vValePed = Din(v, "vValePed");
    }
    r.veic.Clear();
    for (No v : Todos(n, "veic")) {
        auto& item = r.veic.New();
        item.cInt = QString::number(In(v, "cInt"));
        item.RENAVAM = Tx(v, "RENAVAM");
        item.placa = Tx(v, "placa");
        item.tara = In(v, "tara");
        item.capKG = In(v, "capKG");
        item.capM3 = In(v, "capM3");
        item.tpProp = Cod(StrToTipoPropriedadeCTe, Tx(v, "tpProp"));
        item.tpVeic = Cod(StrToTipoVeiculoCTe, Tx(v, "tpVeic"));
        item.tpRod = StrToTipoRodado(Tx(v, "tpRod"));
        item.tpCar = StrToTipoCarroceria(Tx(v, "tpCar"));
        item.UF = Tx(v, "UF");
        // prop is optional in each vehicle. As the item has just been created, skipping the group
        // leaves a blank owner and nothing carried over from the previous vehicle.
        if (No p = F(v, "prop")) {
            item.prop.CNPJCPF = CNPJCPF(p);
            item.prop.RNTRC = Tx(p, "RNTRC");
            item.prop.xNome = Tx(p, "xNome");
            item.prop.IE = Tx(p, "IE");
            item.prop.UF = Tx(p, "UF");
            item.prop.tpProp = StrTotpProp(Tx(p, "tpProp"));
        }
    }
    LerLacres(n, "lacRodo", r.lacRodo);
    r.moto.Clear();
    for (No m : Todos(n, "moto")) {
        auto& item = r.moto.New();
        item.xNome = Tx(m, "xNome");
        item.CPF = Tx(m, "CPF");
    }
}

// Air data, for the normal and the simplified layouts. tarifa and natCarga are read only when
// present, while peri is rebuilt on each call.
void LerAereo(No n, TAereo& a)
{
    if (!n) return;
    a.nMinu = In(n, "nMinu");
    a.nOCA = Tx(n, "nOCA");
    a.dPrevAereo = Dt(n, "dPrevAereo");
    a.xLAgEmi = Tx(n, "xLAgEmi");
    a.IdT = Tx(n, "IdT");
    if (No t = F(n, "tarifa")) {
        a.tarifa.CL = Tx(t, "CL");
        a.tarifa.cTar = Tx(t, "cTar");
        a.tarifa.vTar = Din(t, "vTar");
    }
    if (No c = F(n, "natCarga")) {
        a.natCarga.xDime = Tx(c, "xDime");
        a.natCarga.cIMP = Tx(c, "cIMP");
        a.natCarga.cInfManu.Clear();
        // cInfManu repeats as a plain tag with the code as its own content, so the text is taken
        // from the node itself and not from a child. The nodes are found by exact name.
        for (No m : ExatosTodos(c, QStringLiteral("cInfManu")))
            a.natCarga.cInfManu.New().cInfManu = Cod(StrToInfManuCTe, ObterTextoNode(m));
    }
    a.peri.Clear();
    for (No p : Todos(n, "peri")) {
        auto& item = a.peri.New();
        item.nONU = Tx(p, "nONU");
        item.qTotEmb = Tx(p, "qTotEmb");
        // Quantity and unit sit one level below peri in the XML but are stored flat in the item.
        if (No ap = F(p, "infTotAP")) {
            item.qTotProd = Tx(ap, "qTotProd");
            item.uniAP = Cod(StrToUniMedCTe, Tx(ap, "uniAP"));
        }
    }
}

// Waterway data, for the normal and the simplified layouts. Containers are nested: each detCont
// carries its own seals and its own lists of documents.
void LerAquav(No n, TAquav& a)
{
    if (!n) return;
    a.vPrest = Din(n, "vPrest");
    a.vAFRMM = Din(n, "vAFRMM");
    a.nBooking = Tx(n, "nBooking");
    a.nCtrl = Tx(n, "nCtrl");
    a.xNavio = Tx(n, "xNavio");
    a.nViag = Tx(n, "nViag");
    a.direc = Cod(StrToDirecaoCTe, Tx(n, "direc"));
    a.prtEmb = Tx(n, "prtEmb");
    a.prtTrans = Tx(n, "prtTrans");
    a.prtDest = Tx(n, "prtDest");
    const QString tpNav = Tx(n, "tpNav");
    // An absent tpNav keeps the initial value; direc, just above, is converted even when empty.
    if (!tpNav.isEmpty()) a.tpNav = StrToTipoNavegacao(tpNav);
    a.irin = Tx(n, "irin");
    a.balsa.Clear();
    for (No b : Todos(n, "balsa")) a.balsa.New().xBalsa = Tx(b, "xBalsa");
    a.detCont.Clear();
    for (No c : Todos(n, "detCont")) {
        auto& item = a.detCont.New();
        item.nCont = Tx(c, "nCont");
        LerLacres(c, "lacre", item.lacre);
        // The documents inside a container have their own small item types, with unidRat as the
        // apportioned quantity, which is why LerInfNFe is not reused here.
        if (No d = F(c, "infDoc")) {
            for (No nf : Todos(d, "infNF")) {
                auto& x = item.infDoc.infNF.New();
                x.serie = Tx(nf, "serie");
                x.nDoc = Tx(nf, "nDoc");
                x.unidRat = Dbl(nf, "unidRat");
            }
            for (No nfe : Todos(d, "infNFe")) {
                auto& x = item.infDoc.infNFe.New();
                x.chave = Tx(nfe, "chave");
                x.unidRat = Dbl(nfe, "unidRat");
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Documento

bool TCTeXmlReader::LerXml()
{
    // The Ler methods below use CTe without testing it, so this check protects all of them. They
    // are meant to run only from here.
    if (!CTe) throw EDoxException(QStringLiteral("Destino não informado, informe a classe [TCTe] de destino."));
    if (Arquivo.isEmpty()) throw EDoxException(QStringLiteral("Arquivo Xml do CTe não carregado."));

    // o texto, ou a árvore já lida e conferida por quem chama (LerDaArvore)
    CarregaDocumento();
    No raiz = Document().Root();
    No documento = raiz;
    No protocolo = nullptr;
    // O invólucro pela tabela das formas do CT-e, a mesma da lista de
    // conhecimentos e da conferência da assinatura.
    if (const TFormaDFe* forma = FormaDaRaiz(TTipoArquivoDFe::CTe, raiz)) {
        protocolo = F(raiz, forma->Protocolo.toLatin1().constData());
        documento = F(raiz, forma->Documento.toLatin1().constData());
    }
    No inf = F(documento, "infCte");
    // Covers both an envelope without the document inside and a root that has no infCte.
    if (!documento || !inf) throw EDoxException(QStringLiteral("Arquivo Xml incorreto."));

    // Id and versao are mandatory, and the absence of the attribute itself is what throws. Id is
    // already stored when versao is examined, so a failure there leaves a partly filled object.
    const TDoxXmlAttribute* id = inf->Attributes().Items(QStringLiteral("Id"));
    if (!id) throw EDoxException(QStringLiteral("Não encontrei o atributo: Id."));
    CTe->infCTe.Id = ObterTextoNode(id);
    const TDoxXmlAttribute* versao = inf->Attributes().Items(QStringLiteral("versao"));
    if (!versao) throw EDoxException(QStringLiteral("Não encontrei o atributo: versão."));
    QString textoVersao = ObterTextoNode(versao);
    textoVersao.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    CTe->infCTe.versao = textoVersao.toDouble(&ok);
    if (!ok) throw EDoxXmlException(QStringLiteral("Atributo versao com conteúdo inválido. ") + textoVersao);

    // Has to come before the other groups: tpCTe and mod, set here, decide which branch below
    // runs, and LerTrailer looks at tpCTe again.
    LerIde(F(inf, "ide"));
    const TIde& ide = CTe->ide;
    const bool gtve = ide.tpCTe == TpcteTipoCTe::tcGTVe;
    const bool simp = ide.tpCTe == TpcteTipoCTe::tcCTeSimp || ide.tpCTe == TpcteTipoCTe::tcSubstCTeSimpl;
    LerCompl(F(inf, "compl"));
    LerEmit(F(inf, "emit"));
    // Reads one party of the freight. The parties have different types, so the caller passes
    // references to the individual fields. fant and isuf are pointers because not every party has
    // a trade name or ISUF; nullptr skips that tag. An absent group changes nothing.
    auto parte = [inf](const char* grupo, const char* ender, QString& doc, QString& ie, QString& nome, QString* fant,
                     QString& fone, QString* isuf, TEndereco& endereco, QString& email) {
        No n = F(inf, grupo);
        if (!n) return;
        doc = CNPJCPF(n);
        ie = Tx(n, "IE");
        nome = Tx(n, "xNome");
        if (fant) *fant = Tx(n, "xFant");
        fone = Tx(n, "fone");
        if (isuf) *isuf = Tx(n, "ISUF");
        email = Tx(n, "email");
        LerEndereco(F(n, ender), endereco);
    };
    TCTe& c = *CTe;
    // rem and dest are kept as lambdas because the GTV-e and the model 57 branches both need them,
    // each at its own point.
    auto rem = [&] {
        parte("rem", "enderReme", c.rem.CNPJCPF, c.rem.IE, c.rem.xNome, &c.rem.xFant, c.rem.fone, nullptr,
            c.rem.enderReme, c.rem.email);
    };
    auto dest = [&] {
        parte("dest", "enderDest", c.dest.CNPJCPF, c.dest.IE, c.dest.xNome, nullptr, c.dest.fone, &c.dest.ISUF,
            c.dest.enderDest, c.dest.email);
    };

    // The GTV-e has no price, tax or cargo groups read here: only the two parties, the collection
    // and delivery addresses, and detGTV.
    if (gtve) {
        rem();
        dest();
        LerEnderEmit(F(inf, "origem"), c.origem);
        LerEnderEmit(F(inf, "destino"), c.destino);
        LerDetGTV(F(inf, "detGTV"));
        LerTrailer(inf, false);
    } else if (simp) {
        LerToma(F(inf, "toma"));
        LerInfCarga(F(inf, "infCarga"), c.infCarga);
        LerDet(inf);
        // The false stops LerModal after road, air and waterway, since the remaining modals are
        // stored in infCTeNorm, which this layout does not use.
        if (No modal = F(inf, "infModal")) LerModal(modal, c.infModal.rodo, c.infModal.aereo, c.infModal.aquav, false);
        LerCobr(F(inf, "cobr"), c.cobr);
        LerInfCteSub(F(inf, "infCteSub"), c.infCteSub);
        LerImp(F(inf, "imp"));
        LerPgtoVinc(Exato(inf, QStringLiteral("pgtoVinc")));
        if (No total = F(inf, "total")) {
            c.total.vTPrest = Din(total, "vTPrest");
            c.total.vTRec = Din(total, "vTRec");
            // In this layout vTotDFe comes inside total, yet it is stored in imp. LerImp writes
            // the same field, so this block has to run after it or the value would be replaced.
            c.imp.vTotDFe = Dbl(total, "vTotDFe");
        }
        LerTrailer(inf, false);
    } else {
        // Model 57 names each party in its own group. Other models have a single toma and do not
        // read infCteAnu, which is why the same flag is handed to LerTrailer.
        const bool cte = ide.mod == 57;
        if (cte) {
            rem();
            parte("exped", "enderExped", c.exped.CNPJCPF, c.exped.IE, c.exped.xNome, nullptr, c.exped.fone, nullptr,
                c.exped.enderExped, c.exped.email);
            parte("receb", "enderReceb", c.receb.CNPJCPF, c.receb.IE, c.receb.xNome, nullptr, c.receb.fone, nullptr,
                c.receb.enderReceb, c.receb.email);
            dest();
        } else {
            LerToma(F(inf, "toma"));
        }
        LerVPrest(F(inf, "vPrest"));
        LerImp(F(inf, "imp"));
        LerPgtoVinc(Exato(inf, QStringLiteral("pgtoVinc")));
        LerInfCTeNorm(F(inf, "infCTeNorm"));
        LerTrailer(inf, cte);
    }

    // infCTeSupl and Signature are siblings of infCte, so both are looked up in documento and not
    // in inf.
    if (No supl = F(documento, "infCTeSupl")) {
        QString qr = TextoExato(supl, QStringLiteral("qrCodCTe"));
        const qsizetype abre = qr.indexOf(QStringLiteral("<![CDATA["));
        // Strips a CDATA wrapper that arrived as literal text. The opening mark has 9 characters
        // and the closing one 3, so "<![CDATA[abc]]>" becomes "abc". The closing position is
        // searched only after the first removal, because that removal shifts the text. Either mark
        // may be absent.
        if (abre >= 0) qr.remove(abre, 9);
        const qsizetype fecha = qr.indexOf(QStringLiteral("]]>"));
        if (fecha >= 0) qr.remove(fecha, 3);
        c.infCTeSupl.qrCodCTe = qr;
    }
    LerSignature(F(documento, "Signature"), c.signature);
    if (protocolo) LerProtocolo(F(protocolo, "infProt"));
    // The only return value: whatever prevents the reading leaves by exception, so false never
    // comes from this method.
    return true;
}

// Identification of the document. CFOP, mod and serie are strict and throw when empty or
// non-numeric, so a present ide without them stops the whole reading.
void TCTeXmlReader::LerIde(No n)
{
    if (!n) return;
    TIde& ide = CTe->ide;
    ide.cUF = In(n, "cUF");
    ide.cCT = In(n, "cCT");
    ide.CFOP = InteiroDoTexto(n, "CFOP");
    ide.natOp = Tx(n, "natOp");
    ide.mod = InteiroDoTexto(n, "mod");
    ide.serie = InteiroDoTexto(n, "serie");
    ide.nCT = In(n, "nCT");
    ide.dhEmi = DtH(n, "dhEmi");
    ide.tpImp = StrToTipoImpressao(Tx(n, "tpImp"));
    ide.tpEmis = StrToTipoEmissao(Tx(n, "tpEmis"));
    ide.cDV = In(n, "cDV");
    ide.tpAmb = StrToTipoAmbiente(Tx(n, "tpAmb"));
    // An unknown or absent code falls to the first value of the table, and that value then chooses
    // the layout in LerXml.
    ide.tpCTe = Cod(StrToTipoCTe, Tx(n, "tpCTe"));
    const QString procEmi = Tx(n, "procEmi");
    // Tested before conversion so that an absent tag keeps the initial value. The same applies to
    // retira and indIEToma further down.
    if (!procEmi.isEmpty()) ide.procEmi = StrToProcessoEmissao(procEmi);
    ide.verProc = Tx(n, "verProc");
    // Only the exact text "1" means yes; an absent tag or any other content gives tiNao.
    ide.indGlobalizado = Tx(n, "indGlobalizado") == QLatin1String("1") ? TIndicador::tiSim : TIndicador::tiNao;
    ide.refCTE = Tx(n, "refCTE");
    ide.cMunEnv = In(n, "cMunEnv");
    ide.xMunEnv = Tx(n, "xMunEnv");
    ide.UFEnv = Tx(n, "UFEnv");
    ide.modal = StrToModal(Tx(n, "modal"));
    ide.tpServ = Cod(StrToTipoServicoCTe, Tx(n, "tpServ"));
    ide.cMunIni = In(n, "cMunIni");
    ide.xMunIni = Tx(n, "xMunIni");
    ide.UFIni = Tx(n, "UFIni");
    ide.cMunFim = In(n, "cMunFim");
    ide.xMunFim = Tx(n, "xMunFim");
    ide.UFFim = Tx(n, "UFFim");
    const QString retira = Tx(n, "retira");
    if (!retira.isEmpty()) ide.retira = Cod(StrToRetiraCTe, retira);
    ide.xDetRetira = Tx(n, "xDetRetira");
    ide.dhCont = DtH(n, "dhCont");
    ide.xJust = Tx(n, "xJust");
    const QString indIEToma = Tx(n, "indIEToma");
    if (!indIEToma.isEmpty()) ide.indIEToma = StrToindIEDest(indIEToma);
    ide.dhSaidaOrig = DtH(n, "dhSaidaOrig");
    ide.dhChegadaDest = DtH(n, "dhChegadaDest");

    // Looked up by exact name, as are its fields except refDFeAnt. The list is emptied only when
    // the group exists.
    if (No g = Exato(n, QStringLiteral("gCompraGov"))) {
        ide.gCompraGov.tpEnteGov = StrTotpEnteGov(TextoExato(g, QStringLiteral("tpEnteGov")));
        ide.gCompraGov.pRedutor = DblExato(g, "pRedutor");
        ide.gCompraGov.tpOperGov = StrTotpOperGov(TextoExato(g, QStringLiteral("tpOperGov")));
        ide.gCompraGov.refDFeAnt.Clear();
        // Each refDFeAnt holds the key as its own text, so it is read from the node and not from a
        // child.
        for (No r : Todos(g, "refDFeAnt")) ide.gCompraGov.refDFeAnt.New().refDFeAnt = ObterTextoNode(r);
    }
    ide.infPercurso.Clear();
    for (No p : Todos(n, "infPercurso")) ide.infPercurso.New().UFPer = Tx(p, "UFPer");

    // Three names are accepted for the group that only carries a code, tried in order and stopping
    // at the first one found. All of them have an inner tag called toma.
    No toma3 = F(n, "toma03");
    if (!toma3) toma3 = F(n, "toma3");
    if (!toma3) toma3 = F(n, "toma");
    if (toma3) ide.toma03.toma = Cod(StrToTomadorCTe, Tx(toma3, "toma"));
    No toma4 = F(n, "toma4");
    if (!toma4) toma4 = F(n, "tomaTerceiro");
    if (toma4) {
        TToma4& t = ide.toma4;
        t.toma = Cod(StrToTomadorCTe, Tx(toma4, "toma"));
        // Copies the code to toma03 as well, so toma03.toma gives the taker whichever of the two
        // groups the XML used. It runs after the toma03 block, so if both are present the one from
        // toma4 prevails.
        ide.toma03.toma = t.toma;
        t.CNPJCPF = CNPJCPF(toma4);
        t.IE = Tx(toma4, "IE");
        t.xNome = Tx(toma4, "xNome");
        t.xFant = Tx(toma4, "xFant");
        t.fone = Tx(toma4, "fone");
        t.email = Tx(toma4, "email");
        LerEndereco(F(toma4, "enderToma"), t.enderToma);
    }
}

// Complementary data. The delivery part keeps, besides the groups themselves, two discriminators
// that tell which date group and which time group was found.
void TCTeXmlReader::LerCompl(No n)
{
    if (!n) return;
    TCompl& c = CTe->Compl;
    c.xCaracAd = Tx(n, "xCaracAd");
    c.xCaracSer = Tx(n, "xCaracSer");
    c.xEmi = Tx(n, "xEmi");
    c.origCalc = Tx(n, "origCalc");
    c.destCalc = Tx(n, "destCalc");
    c.xObs = Tx(n, "xObs");
    if (No f = F(n, "fluxo")) {
        c.fluxo.xOrig = Tx(f, "xOrig");
        c.fluxo.xDest = Tx(f, "xDest");
        c.fluxo.xRota = Tx(f, "xRota");
        for (No p : Todos(f, "pass")) c.fluxo.pass.New().xPass = Tx(p, "xPass");
    }
    if (No e = F(n, "Entrega")) {
        TEntrega& en = c.Entrega;
        // Both discriminators start as not informed, and each group found below overwrites its
        // own. Date and time are independent: comData together with semHora gives tdNaData and
        // thSemHorario. If two groups of the same kind were present, the last one tested would
        // win.
        en.TipoData = TpcteTipoDataPeriodo::tdNaoInformado;
        en.TipoHora = TpcteTipoHorarioIntervalo::thNaoInformado;
        if (No g = F(e, "semData")) {
            en.TipoData = TpcteTipoDataPeriodo::tdSemData;
            en.semData.tpPer = Cod(StrToTipoDataPeriodoCTe, Tx(g, "tpPer"));
        }
        if (No g = F(e, "comData")) {
            en.TipoData = TpcteTipoDataPeriodo::tdNaData;
            en.comData.tpPer = Cod(StrToTipoDataPeriodoCTe, Tx(g, "tpPer"));
            en.comData.dProg = Dt(g, "dProg");
        }
        if (No g = F(e, "noPeriodo")) {
            en.TipoData = TpcteTipoDataPeriodo::tdNoPeriodo;
            en.noPeriodo.tpPer = Cod(StrToTipoDataPeriodoCTe, Tx(g, "tpPer"));
            en.noPeriodo.dIni = Dt(g, "dIni");
            en.noPeriodo.dFim = Dt(g, "dFim");
        }
        if (No g = F(e, "semHora")) {
            en.TipoHora = TpcteTipoHorarioIntervalo::thSemHorario;
            en.semHora.tpHor = Cod(StrToTipoHorarioIntervaloCTe, Tx(g, "tpHor"));
        }
        if (No g = F(e, "comHora")) {
            en.TipoHora = TpcteTipoHorarioIntervalo::thNoHorario;
            en.comHora.tpHor = Cod(StrToTipoHorarioIntervaloCTe, Tx(g, "tpHor"));
            en.comHora.hProg = Hora(g, "hProg");
        }
        if (No g = F(e, "noInter")) {
            en.TipoHora = TpcteTipoHorarioIntervalo::thNoIntervalo;
            en.noInter.tpHor = Cod(StrToTipoHorarioIntervaloCTe, Tx(g, "tpHor"));
            en.noInter.hIni = Hora(g, "hIni");
            en.noInter.hFim = Hora(g, "hFim");
        }
    }
    LerObs(n, "ObsCont", c.ObsCont);
    LerObs(n, "ObsFisco", c.ObsFisco);
}

// Issuer data. The CRT conversion ignores failure, so an absent tag gives the first value of its
// table; ISUFEmit is looked up by exact name.
void TCTeXmlReader::LerEmit(No n)
{
    if (!n) return;
    TEmit& e = CTe->Emit;
    e.CNPJCPF = CNPJCPF(n);
    e.IE = Tx(n, "IE");
    e.IEST = Tx(n, "IEST");
    e.xNome = Tx(n, "xNome");
    e.xFant = Tx(n, "xFant");
    e.CRT = Cod(StrToCRTCTe, Tx(n, "CRT"));
    e.ISUFEmit = TextoExato(n, QStringLiteral("ISUFEmit"));
    LerEnderEmit(F(n, "enderEmit"), e.enderEmit);
}

// Taker given as a full party, used by the simplified layout and by models other than 57. In model
// 57 the taker comes from the toma groups read in LerIde.
void TCTeXmlReader::LerToma(No n)
{
    if (!n) return;
    TToma& t = CTe->toma;
    t.CNPJCPF = CNPJCPF(n);
    t.IE = Tx(n, "IE");
    t.xNome = Tx(n, "xNome");
    t.xFant = Tx(n, "xFant");
    t.fone = Tx(n, "fone");
    t.email = Tx(n, "email");
    const QString toma = Tx(n, "toma");
    // toma and indIEToma are converted only when present, which keeps the initial value from being
    // replaced by the conversion of an empty text.
    if (!toma.isEmpty()) t.toma = Cod(StrToTomadorCTe, toma);
    const QString ind = Tx(n, "indIEToma");
    if (!ind.isEmpty()) t.indIEToma = StrToindIEDest(ind);
    LerEndereco(F(n, "enderToma"), t.enderToma);
}

// Totals of the service and their components; only the general layout calls it. In the simplified
// one the prices come per det and in total.
void TCTeXmlReader::LerVPrest(No n)
{
    if (!n) return;
    CTe->vPrest.vTPrest = Din(n, "vTPrest");
    CTe->vPrest.vRec = Din(n, "vRec");
    LerComp(n, CTe->vPrest.Comp);
}

// Taxes of the document. The ICMS comes in a group named after its situation, so the name of the
// group found, and not only the CST inside, tells which structure was filled.
void TCTeXmlReader::LerImp(No n)
{
    if (!n) return;
    TImp& imp = CTe->imp;
    imp.vTotTrib = Din(n, "vTotTrib");
    imp.infAdFisco = Tx(n, "infAdFisco");
    imp.vTotDFe = Dbl(n, "vTotDFe");
    if (No icms = F(n, "ICMS")) {
        TICMS& i = imp.ICMS;
        auto cst = [](No g) { return StrToCSTIcms(Tx(g, "CST")); };
        if (No g = F(icms, "ICMS00")) {
            // SituTrib is set from the group and tells the reader of TCTe which member to look at;
            // CST keeps the code as converted from the XML. The tests are independent, so with
            // more than one group the last one tested defines SituTrib.
            i.SituTrib = TCSTIcms::cst00;
            i.ICMS00.CST = cst(g);
            i.ICMS00.vBC = Din(g, "vBC");
            i.ICMS00.pICMS = Din(g, "pICMS");
            i.ICMS00.vICMS = Din(g, "vICMS");
        }
        if (No g = F(icms, "ICMS20")) {
            i.SituTrib = TCSTIcms::cst20;
            i.ICMS20.CST = cst(g);
            i.ICMS20.pRedBC = Din(g, "pRedBC");
            i.ICMS20.vBC = Din(g, "vBC");
            i.ICMS20.pICMS = Din(g, "pICMS");
            i.ICMS20.vICMS = Din(g, "vICMS");
        }
        if (No g = F(icms, "ICMS45")) {
            i.ICMS45.CST = cst(g);
            // ICMS45 serves several situations, so SituTrib has to come from the CST. Only 40, 41
            // and 51 are accepted: CST 41 gives cst41, while any other code is kept in ICMS45.CST
            // and leaves SituTrib unchanged.
            if (i.ICMS45.CST == TCSTIcms::cst40 || i.ICMS45.CST == TCSTIcms::cst41 || i.ICMS45.CST == TCSTIcms::cst51)
                i.SituTrib = i.ICMS45.CST;
        }
        if (No g = F(icms, "ICMS60")) {
            i.SituTrib = TCSTIcms::cst60;
            i.ICMS60.CST = cst(g);
            i.ICMS60.vBCSTRet = Din(g, "vBCSTRet");
            i.ICMS60.vICMSSTRet = Din(g, "vICMSSTRet");
            i.ICMS60.pICMSSTRet = Din(g, "pICMSSTRet");
            i.ICMS60.vCred = Din(g, "vCred");
        }
        if (No g = F(icms, "ICMS90")) {
            i.SituTrib = TCSTIcms::cst90;
            i.ICMS90.CST = cst(g);
            i.ICMS90.pRedBC = Din(g, "pRedBC");
            i.ICMS90.vBC = Din(g, "vBC");
            i.ICMS90.pICMS = Din(g, "pICMS");
            i.ICMS90.vICMS = Din(g, "vICMS");
            i.ICMS90.vCred = Din(g, "vCred");
        }
        if (No g = F(icms, "ICMSOutraUF")) {
            i.SituTrib = TCSTIcms::cstICMSOutraUF;
            i.ICMSOutraUF.CST = cst(g);
            i.ICMSOutraUF.pRedBCOutraUF = Din(g, "pRedBCOutraUF");
            i.ICMSOutraUF.vBCOutraUF = Din(g, "vBCOutraUF");
            i.ICMSOutraUF.pICMSOutraUF = Din(g, "pICMSOutraUF");
            i.ICMSOutraUF.vICMSOutraUF = Din(g, "vICMSOutraUF");
        }
        if (No g = F(icms, "ICMSSN")) {
            i.SituTrib = TCSTIcms::cstICMSSN;
            i.ICMSSN.CST = cst(g);
            i.ICMSSN.indSN = In(g, "indSN");
        }
    }
    // Independent of the ICMS group above: ICMSUFFim, infTribFed and IBSCBS are children of imp,
    // so they are read even when ICMS is absent.
    if (No g = F(n, "ICMSUFFim")) {
        TICMSUFFim& f = imp.ICMSUFFim;
        f.vBCUFFim = Din(g, "vBCUFFim");
        f.pFCPUFFim = Din(g, "pFCPUFFim");
        f.pICMSUFFim = Din(g, "pICMSUFFim");
        f.pICMSInter = Din(g, "pICMSInter");
        f.pICMSInterPart = Din(g, "pICMSInterPart");
        f.vFCPUFFim = Din(g, "vFCPUFFim");
        f.vICMSUFFim = Din(g, "vICMSUFFim");
        f.vICMSUFIni = Din(g, "vICMSUFIni");
    }
    if (No g = F(n, "infTribFed")) {
        TinfTribFed& t = imp.infTribFed;
        t.vPIS = Din(g, "vPIS");
        t.vCOFINS = Din(g, "vCOFINS");
        t.vIR = Din(g, "vIR");
        t.vINSS = Din(g, "vINSS");
        t.vCSLL = Din(g, "vCSLL");
    }
    // The group is located by exact name, and LerIBSCBS keeps to that rule for the tags inside it.
    LerIBSCBS(Exato(n, QStringLiteral("IBSCBS")));
}

// Reads the IBS and CBS taxes into imp.IBSCBS. Every lookup goes through the exact-name helpers,
// wrapped in tx and ex, and every number through DblExato. Use the same helpers when adding a tag,
// so the whole group follows one matching rule.
void TCTeXmlReader::LerIBSCBS(No n)
{
    if (!n) return;
    TIBSCBS& ib = CTe->imp.IBSCBS;
    auto tx = [](No g, const char* nome) { return TextoExato(g, QLatin1String(nome)); };
    auto ex = [](No g, const char* nome) { return Exato(g, QLatin1String(nome)); };
    // gDif, gDevTrib and gRed have the same shape in the state, municipal and CBS groups, so one
    // lambda fills them for all three. Each subgroup is optional and, when absent, leaves its
    // structure as it was.
    auto subgrupos = [&](No esfera, TgDif& dif, TgDevTrib& dev, TgRed& red) {
        if (No d = ex(esfera, "gDif")) {
            dif.pDif = DblExato(d, "pDif");
            dif.vDif = DblExato(d, "vDif");
        }
        if (No d = ex(esfera, "gDevTrib")) {
            dev.pDevTrib = DblExato(d, "pDevTrib");
            dev.vDevTrib = DblExato(d, "vDevTrib");
        }
        if (No d = ex(esfera, "gRed")) {
            red.pRedAliq = DblExato(d, "pRedAliq");
            red.pAliqEfet = DblExato(d, "pAliqEfet");
        }
    };
    ib.CST = StrToCSTIBSCBS(tx(n, "CST"));
    ib.cClassTrib = tx(n, "cClassTrib");
    ib.indDoacao = StrToIndicadorEx(tx(n, "indDoacao"));
    // The calculation groups depend on gIBSCBS; the classification above and gEstornoCred below
    // are read with or without it.
    if (No g = ex(n, "gIBSCBS")) {
        TgIBSCBS& v = ib.gIBSCBS;
        v.vBC = DblExato(g, "vBC");
        v.vIBS = DblExato(g, "vIBS");
        if (No e = ex(g, "gIBSUF")) {
            v.gIBSUF.pIBSUF = DblExato(e, "pIBSUF");
            subgrupos(e, v.gIBSUF.gDif, v.gIBSUF.gDevTrib, v.gIBSUF.gRed);
            v.gIBSUF.vIBSUF = DblExato(e, "vIBSUF");
        }
        if (No e = ex(g, "gIBSMun")) {
            v.gIBSMun.pIBSMun = DblExato(e, "pIBSMun");
            subgrupos(e, v.gIBSMun.gDif, v.gIBSMun.gDevTrib, v.gIBSMun.gRed);
            v.gIBSMun.vIBSMun = DblExato(e, "vIBSMun");
        }
        if (No e = ex(g, "gCBS")) {
            v.gCBS.pCBS = DblExato(e, "pCBS");
            subgrupos(e, v.gCBS.gDif, v.gCBS.gDevTrib, v.gCBS.gRed);
            // Exists only within gCBS, so it is read here and not in subgrupos.
            if (No z = ex(e, "gALCZFMCBS")) {
                TgALCZFMCBS& zfm = v.gCBS.gALCZFMCBS;
                zfm.tpALCZFMCBS = StrTotpALCZFMCBS(tx(z, "tpALCZFMCBS"));
                zfm.nProcSuframa = tx(z, "nProcSuframa");
                zfm.pAliqEfetRegCBS = DblExato(z, "pAliqEfetRegCBS");
                zfm.vTribRegCBS = DblExato(z, "vTribRegCBS");
            }
            v.gCBS.vCBS = DblExato(e, "vCBS");
        }
        if (No r = ex(g, "gTribRegular")) {
            TgTribRegular& t = v.gTribRegular;
            t.CSTReg = StrToCSTIBSCBS(tx(r, "CSTReg"));
            t.cClassTribReg = tx(r, "cClassTribReg");
            t.pAliqEfetRegIBSUF = DblExato(r, "pAliqEfetRegIBSUF");
            t.vTribRegIBSUF = DblExato(r, "vTribRegIBSUF");
            t.pAliqEfetRegIBSMun = DblExato(r, "pAliqEfetRegIBSMun");
            t.vTribRegIBSMun = DblExato(r, "vTribRegIBSMun");
            t.pAliqEfetRegCBS = DblExato(r, "pAliqEfetRegCBS");
            t.vTribRegCBS = DblExato(r, "vTribRegCBS");
        }
        if (No r = ex(g, "gTribCompraGov")) {
            TgTribCompraGov& t = v.gTribCompraGov;
            t.pAliqIBSUF = DblExato(r, "pAliqIBSUF");
            t.vTribIBSUF = DblExato(r, "vTribIBSUF");
            t.pAliqIBSMun = DblExato(r, "pAliqIBSMun");
            t.vTribIBSMun = DblExato(r, "vTribIBSMun");
            t.pAliqCBS = DblExato(r, "pAliqCBS");
            t.vTribCBS = DblExato(r, "vTribCBS");
        }
    }
    if (No e = ex(n, "gEstornoCred")) {
        ib.gEstornoCred.vIBSEstCred = DblExato(e, "vIBSEstCred");
        ib.gEstornoCred.vCBSEstCred = DblExato(e, "vCBSEstCred");
    }
}

// ---------------------------------------------------------------------------
// Conteúdo do CT-e normal

void TCTeXmlReader::LerInfCTeNorm(No n)
{
    if (!n) return;
    TInfCTeNorm& norm = CTe->infCTeNorm;
    norm.refCTeCanc = Tx(n, "refCTeCanc");
    if (No s = F(n, "infServico")) {
        norm.infServico.xDescServ = Tx(s, "xDescServ");
        // infQ is a single group here, with just the quantity, unlike the repeated infQ of
        // infCarga.
        norm.infServico.qCarga = Din(F(s, "infQ"), "qCarga");
    }
    norm.infDocRef.Clear();
    for (No d : Todos(n, "infDocRef")) {
        auto& item = norm.infDocRef.New();
        item.nDoc = Tx(d, "nDoc");
        item.serie = Tx(d, "serie");
        item.subserie = Tx(d, "subserie");
        item.dEmi = Dt(d, "dEmi");
        item.vDoc = Din(d, "vDoc");
        item.chBPe = Tx(d, "chBPe");
    }
    LerInfCarga(F(n, "infCarga"), norm.infCarga);
    LerInfDoc(F(n, "infDoc"));
    LerDocAnt(F(n, "docAnt"));
    for (No s : Todos(n, "seg")) {
        auto& item = norm.seg.New();
        item.respSeg = Cod(StrToRspSegCTe, Tx(s, "respSeg"));
        item.xSeg = Tx(s, "xSeg");
        item.nApol = Tx(s, "nApol");
        item.nAver = Tx(s, "nAver");
        item.vCarga = Din(s, "vCarga");
    }
    // true also enables the modals stored directly in infCTeNorm: rodoOS, ferrov, duto and
    // multimodal.
    if (No modal = F(n, "infModal")) LerModal(modal, norm.rodo, norm.aereo, norm.aquav, true);
    norm.veicNovos.Clear();
    for (No v : Todos(n, "veicNovos")) {
        auto& item = norm.veicNovos.New();
        item.chassi = Tx(v, "chassi");
        item.cCor = Tx(v, "cCor");
        item.xCor = Tx(v, "xCor");
        item.cMod = Tx(v, "cMod");
        item.vUnit = Din(v, "vUnit");
        item.vFrete = Din(v, "vFrete");
    }
    LerCobr(F(n, "cobr"), norm.cobr);
    norm.infGTVe.Clear();
    for (No g : Todos(n, "infGTVe")) {
        auto& item = norm.infGTVe.New();
        item.chCTe = Tx(g, "chCTe");
        // These components have their own fields, tpComp and xComp, so LerComp does not apply. The
        // list belongs to an item just created and needs no clearing.
        for (No c : Todos(g, "Comp")) {
            auto& comp = item.Comp.New();
            comp.tpComp = Cod(StrToTpCompCTe, Tx(c, "tpComp"));
            comp.vComp = Din(c, "vComp");
            comp.xComp = Tx(c, "xComp");
        }
    }
    LerInfCteSub(F(n, "infCteSub"), norm.infCteSub);
    if (No g = F(n, "infGlobalizado")) norm.infGlobalizado.xObs = Tx(g, "xObs");
    // When the group is absent the previous list is kept; it is emptied only if there is something
    // to replace it.
    if (No s = F(n, "infServVinc")) {
        norm.infServVinc.infCTeMultimodal.Clear();
        for (No m : Todos(s, "infCTeMultimodal"))
            norm.infServVinc.infCTeMultimodal.New().chCTeMultimodal = Tx(m, "chCTeMultimodal");
    }
}

// Documents carried, in four separate lists by kind. Each list is emptied before it is filled, and
// infNF and infOutros go through LerUnidades for their transport and cargo units, as LerInfNFe
// does for its own.
void TCTeXmlReader::LerInfDoc(No n)
{
    if (!n) return;
    TInfDoc& doc = CTe->infCTeNorm.infDoc;
    doc.infNF.Clear();
    for (No x : Todos(n, "infNF")) {
        auto& item = doc.infNF.New();
        item.nRoma = Tx(x, "nRoma");
        item.nPed = Tx(x, "nPed");
        item.mod = StrToModeloNFCTe(Tx(x, "mod"));
        item.serie = Tx(x, "serie");
        item.nDoc = Tx(x, "nDoc");
        item.dEmi = Dt(x, "dEmi");
        item.vBC = Din(x, "vBC");
        item.vICMS = Din(x, "vICMS");
        item.vBCST = Din(x, "vBCST");
        item.vST = Din(x, "vST");
        item.vProd = Din(x, "vProd");
        item.vNF = Din(x, "vNF");
        item.nCFOP = In(x, "nCFOP");
        item.nPeso = Din(x, "nPeso");
        item.PIN = Tx(x, "PIN");
        item.dPrev = Dt(x, "dPrev");
        LerUnidades(x, item.infUnidTransp, item.infUnidCarga);
    }
    LerInfNFe(n, doc.infNFe);
    doc.infOutros.Clear();
    for (No x : Todos(n, "infOutros")) {
        auto& item = doc.infOutros.New();
        item.tpDoc = Cod(StrToTipoDocumentoCTe, Tx(x, "tpDoc"));
        item.descOutros = Tx(x, "descOutros");
        item.nDoc = Tx(x, "nDoc");
        item.dEmi = Dt(x, "dEmi");
        item.vDocFisc = Din(x, "vDocFisc");
        item.dPrev = Dt(x, "dPrev");
        LerUnidades(x, item.infUnidTransp, item.infUnidCarga);
    }
    doc.infDCe.Clear();
    for (No x : Todos(n, "infDCe")) doc.infDCe.New().chave = Tx(x, "chave");
}

// Previous documents, in three levels: issuer, group, and then paper or electronic documents. The
// nesting of the XML is kept, so each document remains tied to its issuer. Only the outer list is
// cleared, because the inner ones belong to items just created.
void TCTeXmlReader::LerDocAnt(No n)
{
    if (!n) return;
    TEmiDocAntCollection& lista = CTe->infCTeNorm.docAnt.emiDocAnt;
    lista.Clear();
    for (No e : Todos(n, "emiDocAnt")) {
        auto& em = lista.New();
        em.CNPJCPF = CNPJCPF(e);
        em.IE = Tx(e, "IE");
        em.UF = Tx(e, "UF");
        em.xNome = Tx(e, "xNome");
        for (No id : Todos(e, "idDocAnt")) {
            auto& g = em.idDocAnt.New();
            for (No p : Todos(id, "idDocAntPap")) {
                auto& pap = g.idDocAntPap.New();
                pap.tpDoc = Cod(StrToTipoDocumentoAnteriorCTe, Tx(p, "tpDoc"));
                pap.serie = Tx(p, "serie");
                pap.subser = Tx(p, "subser");
                pap.nDoc = Tx(p, "nDoc");
                pap.dEmi = Dt(p, "dEmi");
            }
            for (No el : Todos(id, "idDocAntEle")) g.idDocAntEle.New().chCTe = Tx(el, "chCTe");
        }
    }
}

// Reads the transport modal. Road, air and waterway go to the structures received, because the
// normal and the simplified layouts keep them in different places. With outros false it ends
// there; otherwise the remaining modals go to fixed members of infCTeNorm. Each group is tested on
// its own and absent ones are skipped.
void TCTeXmlReader::LerModal(No n, TRodo& rodo, TAereo& aereo, TAquav& aquav, bool outros)
{
    LerRodo(F(n, "rodo"), rodo);
    LerAereo(F(n, "aereo"), aereo);
    LerAquav(F(n, "aquav"), aquav);
    if (!outros) return;
    TInfCTeNorm& norm = CTe->infCTeNorm;
    if (No r = F(n, "rodoOS")) {
        TRodoOS& os = norm.rodoOS;
        os.TAF = Tx(r, "TAF");
        os.NroRegEstadual = Tx(r, "NroRegEstadual");
        if (No v = F(r, "veic")) {
            os.veic.placa = Tx(v, "placa");
            os.veic.RENAVAM = Tx(v, "RENAVAM");
            os.veic.UF = Tx(v, "UF");
            if (No p = F(v, "prop")) {
                TPropOS& pr = os.veic.prop;
                pr.CNPJCPF = CNPJCPF(p);
                pr.TAF = Tx(p, "TAF");
                pr.NroRegEstadual = Tx(p, "NroRegEstadual");
                pr.xNome = Tx(p, "xNome");
                pr.IE = Tx(p, "IE");
                pr.UF = Tx(p, "UF");
                pr.tpProp = StrTotpProp(Tx(p, "tpProp"));
            }
        }
        if (No f = F(r, "infFretamento")) {
            os.infFretamento.tpFretamento = Cod(StrToTpFretamentoCTe, Tx(f, "tpFretamento"));
            os.infFretamento.dhViagem = DtH(f, "dhViagem");
        }
    }
    if (No f = F(n, "ferrov")) {
        TFerrov& fe = norm.ferrov;
        fe.tpTraf = Cod(StrToTipoTrafegoCTe, Tx(f, "tpTraf"));
        fe.fluxo = Tx(f, "fluxo");
        fe.idTrem = Tx(f, "idTrem");
        fe.vFrete = Din(f, "vFrete");
        if (No t = F(f, "trafMut")) {
            fe.trafMut.respFat = Tx(t, "respFat");
            fe.trafMut.ferrEmi = Cod(StrToTrafegoMutuoCTe, Tx(t, "ferrEmi"));
            fe.trafMut.vFrete = Din(t, "vFrete");
            fe.trafMut.chCTeFerroOrigem = Tx(t, "chCTeFerroOrigem");
            // In the XML the ferroEnv items are inside trafMut, but the list is a member of
            // ferrov, beside trafMut. It is emptied and refilled only when trafMut exists.
            fe.ferroEnv.Clear();
            for (No e : Todos(t, "ferroEnv")) {
                auto& item = fe.ferroEnv.New();
                item.CNPJ = Tx(e, "CNPJ");
                item.cInt = Tx(e, "cInt");
                item.IE = Tx(e, "IE");
                item.xNome = Tx(e, "xNome");
                if (No d = F(e, "enderFerro")) LerEnderecoBase(d, item.enderFerro);
            }
        }
    }
    if (No d = F(n, "duto")) {
        TDuto& du = norm.duto;
        du.vTar = Din(d, "vTar");
        du.dIni = Dt(d, "dIni");
        du.dFim = Dt(d, "dFim");
        du.classDuto = StrToClassDutoCTe(Tx(d, "classDuto"));
        du.tpContratacao = StrToTpContratacaoCTe(Tx(d, "tpContratacao"));
        du.codPontoEntrada = Tx(d, "codPontoEntrada");
        du.codPontoSaida = Tx(d, "codPontoSaida");
        du.nContrato = Tx(d, "nContrato");
    }
    if (No m = F(n, "multimodal")) {
        TMultimodal& mu = norm.multimodal;
        mu.COTM = Tx(m, "COTM");
        mu.indNegociavel = Cod(StrToIndNegociavelCTe, Tx(m, "indNegociavel"));
        // The insurance comes in two levels, seg and infSeg, and is stored flat in the multimodal
        // structure.
        if (No s = F(m, "seg")) {
            mu.nApol = Tx(s, "nApol");
            mu.nAver = Tx(s, "nAver");
            if (No i = F(s, "infSeg")) {
                mu.xSeg = Tx(i, "xSeg");
                mu.CNPJ = Tx(i, "CNPJ");
            }
        }
    }
}

// ---------------------------------------------------------------------------
// GTV-e, CT-e simplificado e grupos finais

void TCTeXmlReader::LerDetGTV(No n)
{
    if (!n) return;
    TdetGTV& d = CTe->detGTV;
    d.qCarga = Dbl(n, "qCarga");
    d.infEspecie.Clear();
    for (No e : Todos(n, "infEspecie")) {
        auto& item = d.infEspecie.New();
        item.tpEspecie = Cod(StrToEspecieCTe, Tx(e, "tpEspecie"));
        item.vEspecie = Dbl(e, "vEspecie");
        item.tpNumerario = Cod(StrToTpNumerarioCTe, Tx(e, "tpNumerario"));
        item.xMoedaEstr = Tx(e, "xMoedaEstr");
    }
    d.infVeiculo.Clear();
    for (No v : Todos(n, "infVeiculo")) {
        auto& item = d.infVeiculo.New();
        item.placa = Tx(v, "placa");
        item.UF = Tx(v, "UF");
        item.RNTRC = Tx(v, "RNTRC");
    }
}

// Receives infCte itself, as det repeats directly under it. Each det is a complete delivery, with
// route, price, components and documents of its own, and the list is emptied even when there is no
// det.
void TCTeXmlReader::LerDet(No inf)
{
    CTe->det.Clear();
    for (No d : Todos(inf, "det")) {
        auto& item = CTe->det.New();
        item.cMunIni = In(d, "cMunIni");
        item.xMunIni = Tx(d, "xMunIni");
        item.cMunFim = In(d, "cMunFim");
        item.xMunFim = Tx(d, "xMunFim");
        item.vPrest = Din(d, "vPrest");
        item.vRec = Din(d, "vRec");
        LerComp(d, item.Comp);
        LerInfNFe(d, item.infNFe);
        for (No a : Todos(d, "infDocAnt")) {
            auto& ant = item.infDocAnt.New();
            ant.chCTe = Tx(a, "chCTe");
            ant.tpPrest = Cod(StrToTpPrestCTe, Tx(a, "tpPrest"));
            // Keys of the NF-e carried only in part, tied to the previous document they came with
            // and separate from the infNFe list of the det.
            for (No p : Todos(a, "infNFeTranspParcial")) ant.infNFeTranspParcial.New().chNFe = Tx(p, "chNFe");
        }
    }
}

// Payments linked to the document, located by exact name at each level. Items are added to the
// existing list, in the order of the XML.
void TCTeXmlReader::LerPgtoVinc(No n)
{
    if (!n) return;
    for (No p : ExatosTodos(n, QStringLiteral("pgto"))) {
        auto& item = CTe->pgtoVinc.pgto.New();
        const QString nPag = Atributo(p, QStringLiteral("nPag")).trimmed();
        bool ok = false;
        // nPag is mandatory and numeric: " 2 " gives 2, while an absent or empty attribute throws.
        // By then the item is already in the list, so a caller that catches the exception finds a
        // partial payment in CTe.
        item.nPag = nPag.toInt(&ok);
        if (!ok) throw EDoxXmlException(QStringLiteral("Atributo nPag com conteúdo inválido. ") + nPag);
        item.idTransacao = Atributo(p, QStringLiteral("idTransacao"));
        item.tpMeioPgto = TextoExato(p, QStringLiteral("tpMeioPgto"));
        item.CNPJReceb = TextoExato(p, QStringLiteral("CNPJReceb"));
        item.CNPJBasePSP = TextoExato(p, QStringLiteral("CNPJBasePSP"));
    }
}

// Final groups, read from infCte at the end of each layout. It relies on ide being filled, since
// it checks tpCTe again to leave complement and annulment out of the GTV-e and the simplified
// CT-e.
void TCTeXmlReader::LerTrailer(No inf, bool comAnulacao)
{
    TCTe& c = *CTe;
    const bool gtve = c.ide.tpCTe == TpcteTipoCTe::tcGTVe;
    const bool simp = c.ide.tpCTe == TpcteTipoCTe::tcCTeSimp || c.ide.tpCTe == TpcteTipoCTe::tcSubstCTeSimpl;
    if (!gtve && !simp) {
        const auto comps = Todos(inf, "infCteComp");
        if (!comps.empty()) {
            // The first complement is stored twice: alone in infCteComp and again as the first of
            // the list. With keys A and B, infCteComp holds A and the list holds A and B. Without
            // any complement both stay as they were.
            c.infCteComp.chCTe = Tx(comps.front(), "chCTe");
            c.infCteCompLista.Clear();
            for (No x : comps) c.infCteCompLista.New().chCTe = Tx(x, "chCTe");
        }
        // True only for model 57; see the call at the end of the general layout.
        if (comAnulacao) {
            if (No a = F(inf, "infCteAnu")) {
                c.infCteAnu.chCte = Tx(a, "chCte");
                c.infCteAnu.dEmi = Dt(a, "dEmi");
            }
        }
    }
    c.autXML.Clear();
    for (No a : Todos(inf, "autXML")) c.autXML.New().CNPJCPF = CNPJCPF(a);
    if (No r = F(inf, "infRespTec")) {
        c.infRespTec.CNPJ = Tx(r, "CNPJ");
        c.infRespTec.xContato = Tx(r, "xContato");
        c.infRespTec.email = Tx(r, "email");
        c.infRespTec.fone = Tx(r, "fone");
        c.infRespTec.idCSRT = In(r, "idCSRT");
        c.infRespTec.hashCSRT = Tx(r, "hashCSRT");
    }
}

// Authorization data, taken from infProt in the envelope. It is called only when the envelope
// brought a protocol, so for a bare CT-e procCTe keeps its initial values.
void TCTeXmlReader::LerProtocolo(No n)
{
    if (!n) return;
    TProcCTe& p = CTe->procCTe;
    p.tpAmb = StrToTipoAmbiente(Tx(n, "tpAmb"));
    p.verAplic = Tx(n, "verAplic");
    p.chCTe = Tx(n, "chCTe");
    p.dhRecbto = DtH(n, "dhRecbto");
    p.nProt = Tx(n, "nProt");
    p.digVal = Tx(n, "digVal");
    p.cStat = In(n, "cStat");
    p.xMotivo = Tx(n, "xMotivo");
    p.cMsg = In(n, "cMsg");
    p.xMsg = Tx(n, "xMsg");
}

} // namespace cte
