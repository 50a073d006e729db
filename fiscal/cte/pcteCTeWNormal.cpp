// Escritor do CT-e: conteúdo do CT-e normal (infCTeNorm), os modais, os
// grupos do CT-e OS, da GTV-e e do CT-e simplificado, e os grupos finais
// (autXML, infRespTec).
#include "fiscal/cte/pcteCTeW.h"
#include "fiscal/cte/pcteCTeWApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/DocumentosBR.h"

namespace cte {

using namespace cte_escrita;

namespace {

// Builds the body of the CT-e beyond values and taxes: cargo, referenced documents, transport
// modes, billing, substitution and the closing groups. GerarInfCTeNorm is the main entry and picks
// its children by model, version, service type and CT-e type; GerarInfModal then picks one
// transport mode. The methods return either one owned element, with nullptr when the group does
// not apply, or a list that AnexarTodos moves into the parent in order. Data comes from the shared
// CTe object, while ModeloDF and VersaoDF choose tags, fields and positions. Limits and invalid
// values produce alerts but do not remove what was already written.
const QString dChaveNFe = QStringLiteral("Chave de acesso das NF-e referenciadas");
const QString dChaveDFe = QStringLiteral("Chave do DFe");
// Also passed as the description of sub-series fields, so it is not tied to one tag.
const QString dSerie = QStringLiteral("Série do Documento Fiscal");
const QString dDataEmissao = QStringLiteral("Data de emissão");
const QString dDataPrev = QStringLiteral("Data prevista de entrega");
const QString dLacre = QStringLiteral("Número dos Lacres");
const QString dSuframa = QStringLiteral("Inscrição na SUFRAMA");
const QString dUFIBGE = QStringLiteral("Código IBGE da UF");
const QString dNome = QStringLiteral("Razão social ou Nome");

// Treats text made of blanks alone as empty, unlike isEmpty(). The methods below use one or the
// other, and the two differ for a value such as "  ".
bool Vazio(const QString& t)
{
    return t.trimmed().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------
// infCTeNorm

No TCTeXmlWriter::GerarInfCTeNorm()
{
    const TIde& ide = CTe.ide;
    // Just normal and substitute CT-es have this group. Complement and annulment types leave here
    // and are covered by GerarInfCteComp, GerarInfCteCompLista and GerarInfCteAnu, which test the
    // type themselves.
    if (ide.tpCTe != TpcteTipoCTe::tcNormal && ide.tpCTe != TpcteTipoCTe::tcSubstituto) return nullptr;
    const TInfCTeNorm& norm = CTe.infCTeNorm;
    const bool os = ModeloDF == TModeloCTe::moCTeOS;
    No no = CreateElement(QStringLiteral("infCTeNorm"));
    TDoxXmlNode* n = no.get();

    // The CT-e OS from 3.00 describes a service instead of a cargo. The else branch takes every
    // other combination, a CT-e OS in 2.00 included.
    if (os && DesdeVersao300()) {
        n->AppendChild(GerarInfServico());
        AnexarTodos(n, GerarInfDocRef());
        AnexarTodos(n, GerarSeg());
    } else {
        n->AppendChild(GerarInfCarga(norm.infCarga));
        // Intermediary and multimodal services carry no infDoc, even when document lists are
        // filled in CTe.
        if (ide.tpServ != TpcteTipoServico::tsIntermediario && ide.tpServ != TpcteTipoServico::tsMultimodal)
            n->AppendChild(GerarInfDoc());
        // GerarDocAnt creates its element without looking at the count, so this test is what
        // prevents an empty docAnt.
        if (norm.docAnt.emiDocAnt.Count() > 0) n->AppendChild(GerarDocAnt());
        // In this branch insurance belongs to 2.00 alone. From 3.00, GerarSeg is reached through
        // the CT-e OS branch above.
        if (VersaoDF == TVersaoCTe::ve200) AnexarTodos(n, GerarSeg());
    }

    // The regular CT-e gets infModal for each mode. The CT-e OS gets it just for road transport,
    // and not when the service is transport of valuables, even if rodoOS is filled.
    if (ModeloDF == TModeloCTe::moCTe
        || (os && ide.modal == TModal::mdRodoviario && ide.tpServ != TpcteTipoServico::tsTranspValores))
        n->AppendChild(GerarInfModal());

    if (ModeloDF == TModeloCTe::moCTe) {
        // In 2.00 dangerous goods sit directly under infCTeNorm. From 3.00 this method no longer
        // writes them, and GerarAereo calls GerarPeri instead.
        if (VersaoDF == TVersaoCTe::ve200) AnexarTodos(n, GerarPeri(norm.peri));
        AnexarTodos(n, GerarVeicNovos());
        n->AppendChild(GerarCobr(norm.cobr));
        n->AppendChild(GerarInfCteSub(norm.infCteSub));
        if (DesdeVersao300()) {
            // The test sits here because GerarInfGlobalizado creates its element unconditionally;
            // GerarInfServVinc, by contrast, checks its own list and may return nullptr.
            if (!Vazio(norm.infGlobalizado.xObs)) n->AppendChild(GerarInfGlobalizado());
            n->AppendChild(GerarInfServVinc());
        }
    } else if (os) {
        // The order differs from the regular CT-e: here the substitution group comes before
        // billing, there it comes after. Merging the two branches would change the sequence of the
        // XML.
        n->AppendChild(GerarInfCteSub(norm.infCteSub));
        if (ide.tpServ == TpcteTipoServico::tsTranspValores) {
            // The prefix is removed once and the same bare key serves both the element and the
            // check. The field is optional, so an empty key raises no alert; a filled one that
            // fails validation is still written and gets an alert.
            const QString chave = RetirarPrefixoChave(norm.refCTeCanc);
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#133"), QStringLiteral("refCTeCanc"), 44, 44, 0, chave,
                dChaveDFe));
            if (!chave.isEmpty() && !ChaveAcessoValida(chave))
                AdicionarAlerta(QStringLiteral("#"), QStringLiteral("refCTeCanc"), ERR_MSG_INVALIDO, dChaveNFe);
        }
        n->AppendChild(GerarCobr(norm.cobr));
        AnexarTodos(n, GerarInfGTVe());
    }
    return no;
}

// Takes the cargo as a parameter and returns an element even when the record is empty, so vCarga
// and proPred are requested in every case with occurrence 1.
No TCTeXmlWriter::GerarInfCarga(const TInfCarga& carga)
{
    No no = CreateElement(QStringLiteral("infCarga"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#254"), QStringLiteral("vCarga"), 1, 15, 1, V(carga.vCarga),
        QStringLiteral("Valor total da mercadoria")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#255"), QStringLiteral("proPred"), 1, 60, 1, carga.proPred,
        QStringLiteral("Produto predominante")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#256"), QStringLiteral("xOutCat"), 1, 30, 0, carga.xOutCat,
        QStringLiteral("Outras características da carga")));
    for (const TInfQCollectionItem& q : carga.infQ) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("infQ"));
        // The code is the numeric value of the enum padded to two digits: 1 becomes "01" and 12
        // would stay "12". The XML therefore depends on the enum's numbering, and reordering its
        // members would change the codes sent.
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#258"), QStringLiteral("cUnid"), 2, 2, 1,
            QString::number(int(q.cUnid)).rightJustified(2, QLatin1Char('0')),
            QStringLiteral("Código da unidade de medida")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#259"), QStringLiteral("tpMed"), 1, 20, 1, q.tpMed,
            QStringLiteral("Tipo da Medida")));
        g->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#260"), QStringLiteral("qCarga"), 1, 15, 1, V(q.qCarga),
            QStringLiteral("Quantidade")));
    }
    // More than 990 quantities raise one alert after all of them have been written; the loop above
    // does not stop at the limit.
    if (carga.infQ.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#257"), QStringLiteral("infQ"),
            QStringLiteral("Informações de quantidades da Carga"), 990);
    // This field exists from 3.00 and must stay after the infQ items, since children keep the
    // order of appending.
    if (DesdeVersao300())
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#250"), QStringLiteral("vCargaAverb"), 1, 15, 0,
            V(carga.vCargaAverb), QStringLiteral("Valor total da mercadoria")));
    return no;
}

// Gathers four kinds of document. One filled list is enough to create infDoc; the others then
// contribute empty lists and add nothing. Reads the lists from CTe, but hands infNFe over as a
// parameter because GerarInfNFe also serves the simplified CT-e.
No TCTeXmlWriter::GerarInfDoc()
{
    const TInfDoc& d = CTe.infCTeNorm.infDoc;
    if (d.infNF.Count() == 0 && d.infNFe.Count() == 0 && d.infOutros.Count() == 0 && d.infDCe.Count() == 0)
        return nullptr;
    No no = CreateElement(QStringLiteral("infDoc"));
    AnexarTodos(no.get(), GerarInfNF());
    AnexarTodos(no.get(), GerarInfNFe(d.infNFe));
    AnexarTodos(no.get(), GerarInfOutros());
    AnexarTodos(no.get(), GerarInfDCe());
    return no;
}

// Describes paper invoices, which have no access key; that is why number, series, dates and
// amounts are written out in full, where GerarInfNFe needs little more than the key.
TListaElementos TCTeXmlWriter::GerarInfNF()
{
    TListaElementos r;
    const TInfNFCollection& lista = CTe.infCTeNorm.infDoc.infNF;
    for (const TInfNFCollectionItem& nf : lista) {
        No no = CreateElement(QStringLiteral("infNF"));
        TDoxXmlNode* n = no.get();
        // Shortens the six required amounts. Descriptions go through fromUtf8 because they contain
        // accents, as in "Substituição Tributária", which QLatin1String would garble; ids and tags
        // are plain ASCII.
        auto dec = [this, n](const char* id, const char* tag, const Currency& v, const char* d) {
            n->AppendChild(AddNode(T::tcDecimal2, QLatin1String(id), QLatin1String(tag), 1, 15, 1, V(v),
                QString::fromUtf8(d)));
        };
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#263"), QStringLiteral("nRoma"), 1, 20, 0, nf.nRoma,
            QStringLiteral("Numero do Romaneio")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#264"), QStringLiteral("nPed"), 1, 20, 0, nf.nPed,
            QStringLiteral("Numero do Pedido")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#265"), QStringLiteral("mod"), 2, 2, 1,
            ModeloNFCTeToStr(nf.mod), QStringLiteral("Modelo do Documento Fiscal")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#266"), QStringLiteral("serie"), 1, 3, 1, nf.serie, dSerie));
        // Digits alone are kept, so a number typed as "1.234" goes out as "1234". A text without
        // digits leaves an empty value for a required field.
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#267"), QStringLiteral("nDoc"), 1, 20, 1,
            SomenteDigitos(nf.nDoc), QStringLiteral("Número da Nota Fiscal")));
        n->AppendChild(AddNode(T::tcData, QStringLiteral("#268"), QStringLiteral("dEmi"), 10, 10, 1, nf.dEmi, dDataEmissao));
        dec("#269", "vBC", nf.vBC, "Valor da BC do ICMS");
        dec("#270", "vICMS", nf.vICMS, "Valor do ICMS");
        dec("#271", "vBCST", nf.vBCST, "Valor da BC do ICMS ST");
        dec("#272", "vST", nf.vST, "Valor do ICMS Substituição Tributária");
        dec("#273", "vProd", nf.vProd, "Valor Total Bruto dos Produtos ou Serviços");
        dec("#274", "vNF", nf.vNF, "Valor Total do DF-e");
        n->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#275"), QStringLiteral("nCFOP"), 4, 4, 1, nf.nCFOP,
            QStringLiteral("CFOP")));
        n->AppendChild(AddNode(T::tcDecimal3, QStringLiteral("#276"), QStringLiteral("nPeso"), 1, 15, 0, V(nf.nPeso),
            QStringLiteral("Peso")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#277"), QStringLiteral("PIN"), 2, 9, 0, nf.PIN, dSuframa));
        // PIN is optional, so the blank test comes before the validity test and a missing one
        // raises no alert. The check uses the trimmed text, while AddNode above received the text
        // as stored. It runs just when ValidarInscricoes is on.
        if (Opcoes().ValidarInscricoes && !Vazio(nf.PIN) && !InscricaoSUFRAMAValida(nf.PIN.trimmed()))
            AdicionarAlerta(QStringLiteral("#277"), QStringLiteral("PIN"), ERR_MSG_INVALIDO, dSuframa);
        n->AppendChild(AddNode(T::tcData, QStringLiteral("#278"), QStringLiteral("dPrev"), 10, 10, 0, nf.dPrev, dDataPrev));
        // Load units attached straight to the invoice come first, then transport units, which may
        // hold load units of their own.
        AnexarTodos(n, GerarInfUnidCarga(nf.infUnidCarga));
        AnexarTodos(n, GerarInfUnidTransp(nf.infUnidTransp));
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#262"), QStringLiteral("infNF"),
            QStringLiteral("Informações da Nota Fiscal"), 990);
    return r;
}

// Shared by infDoc and by each det item of the simplified CT-e, hence the list as a parameter. The
// 990 limit applies to one call, so in the simplified model it is counted per det item and not
// over the whole document.
TListaElementos TCTeXmlWriter::GerarInfNFe(const TInfNFeCollection& lista)
{
    TListaElementos r;
    // The simplified model names the key chNFe and the others name it chave. The choice is made
    // once, since ModeloDF does not change inside the loop.
    const QString tagChave = ModeloDF == TModeloCTe::moCTeSimp ? QStringLiteral("chNFe") : QStringLiteral("chave");
    for (const TInfNFeCollectionItem& nfe : lista) {
        No no = CreateElement(QStringLiteral("infNFe"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNodeChave(QStringLiteral("#298"), tagChave, nfe.chave, 1, dChaveNFe));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#299"), QStringLiteral("PIN"), 2, 9, 0, nfe.PIN, dSuframa));
        if (Opcoes().ValidarInscricoes && !Vazio(nfe.PIN) && !InscricaoSUFRAMAValida(nfe.PIN.trimmed()))
            AdicionarAlerta(QStringLiteral("#299"), QStringLiteral("PIN"), ERR_MSG_INVALIDO, dSuframa);
        n->AppendChild(AddNode(T::tcData, QStringLiteral("#300"), QStringLiteral("dPrev"), 10, 10, 0, nfe.dPrev, dDataPrev));
        AnexarTodos(n, GerarInfUnidCarga(nfe.infUnidCarga));
        AnexarTodos(n, GerarInfUnidTransp(nfe.infUnidTransp));
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#297"), QStringLiteral("infNFe"),
            QStringLiteral("Informações da Nota Fiscal Eletrônica"), 990);
    return r;
}

// Documents that are neither paper nor electronic invoices. Just the type is required; number,
// date and amount are passed with occurrence 0, and nDoc keeps its text as typed, letters
// included, unlike the paper invoice.
TListaElementos TCTeXmlWriter::GerarInfOutros()
{
    TListaElementos r;
    const TInfOutrosCollection& lista = CTe.infCTeNorm.infDoc.infOutros;
    for (const TInfOutrosCollectionItem& o : lista) {
        No no = CreateElement(QStringLiteral("infOutros"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#320"), QStringLiteral("tpDoc"), 2, 2, 1,
            TipoDocumentoCTeToStr(o.tpDoc), QStringLiteral("Tipo de documento originário")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#321"), QStringLiteral("descOutros"), 1, 100, 0,
            o.descOutros, QStringLiteral("Descrição")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#322"), QStringLiteral("nDoc"), 1, 20, 0, o.nDoc,
            QStringLiteral("Numero do Documento Fiscal")));
        n->AppendChild(AddNode(T::tcData, QStringLiteral("#323"), QStringLiteral("dEmi"), 10, 10, 0, o.dEmi, dDataEmissao));
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#324"), QStringLiteral("vDocFisc"), 1, 15, 0,
            V(o.vDocFisc), QStringLiteral("Valor do documento")));
        n->AppendChild(AddNode(T::tcData, QStringLiteral("#325"), QStringLiteral("dPrev"), 10, 10, 0, o.dPrev, dDataPrev));
        AnexarTodos(n, GerarInfUnidCarga(o.infUnidCarga));
        AnexarTodos(n, GerarInfUnidTransp(o.infUnidTransp));
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#319"), QStringLiteral("infOutros"),
            QStringLiteral("informações dos demais documentos"), 990);
    return r;
}

// Each entry is reduced to its access key, and the list comes last inside infDoc.
TListaElementos TCTeXmlWriter::GerarInfDCe()
{
    TListaElementos r;
    const TInfDCeCollection& lista = CTe.infCTeNorm.infDoc.infDCe;
    for (const TInfDCeCollectionItem& d : lista) {
        No no = CreateElement(QStringLiteral("infDCe"));
        no->AppendChild(AddNodeChave(QStringLiteral("#298"), QStringLiteral("chave"), d.chave, 1, dChaveNFe));
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#297"), QStringLiteral("infDCe"),
            QStringLiteral("Informações da Nota Fiscal Eletrônica"), 990);
    return r;
}

namespace {

// qtdRat: 3 casas na 4.00, 2 antes.
T FormatoQtdRat(bool versao400)
{
    // The writer's version test is passed in as a flag because this is a free function without
    // access to the writer. Load and transport units both use it, so the two qtdRat fields stay in
    // the same format: 1.5 is sent with tcDecimal3 in 4.00 and with tcDecimal2 earlier.
    return versao400 ? T::tcDecimal3 : T::tcDecimal2;
}

} // namespace

// Used at two levels: directly under a document and inside a transport unit. It reads nothing but
// its parameter and the version, so it can be called for both. No limit is checked for the units
// or their seals.
TListaElementos TCTeXmlWriter::GerarInfUnidCarga(const TinfUnidCargaCollection& lista)
{
    TListaElementos r;
    for (const TinfUnidCargaCollectionItem& u : lista) {
        No no = CreateElement(QStringLiteral("infUnidCarga"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#292"), QStringLiteral("tpUnidCarga"), 1, 1, 1,
            UnidCargaToStr(u.tpUnidCarga), QStringLiteral("Tipo de Unidade de Carga")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#293"), QStringLiteral("idUnidCarga"), 1, 20, 1, u.idUnidCarga,
            QStringLiteral("Identificação da Unidade de Carga")));
        // AddChild returns a raw pointer to a node that already belongs to the parent, so these
        // seal groups need no std::move, unlike the elements made with CreateElement.
        for (const TLacreCollectionItem& l : u.lacUnidCarga) {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("lacUnidCarga"));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#295"), QStringLiteral("nLacre"), 1, 20, 1, l.nLacre, dLacre));
        }
        n->AppendChild(AddNode(FormatoQtdRat(Versao400()), QStringLiteral("#296"), QStringLiteral("qtdRat"), 1, 5, 0,
            u.qtdRat, QStringLiteral("Quantidade Rateada")));
        r.push_back(std::move(no));
    }
    return r;
}

// A transport unit repeats the layout of a load unit and adds the load units it carries, for
// example one truck with two containers, each with seals of its own.
TListaElementos TCTeXmlWriter::GerarInfUnidTransp(const TinfUnidTranspCollection& lista)
{
    TListaElementos r;
    for (const TinfUnidTranspCollectionItem& u : lista) {
        No no = CreateElement(QStringLiteral("infUnidTransp"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#280"), QStringLiteral("tpUnidTransp"), 1, 1, 1,
            UnidTranspToStr(u.tpUnidTransp), QStringLiteral("Tipo de Unidade de Transporte")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#281"), QStringLiteral("idUnidTransp"), 1, 20, 1,
            u.idUnidTransp, QStringLiteral("Identificação da Unidade de Transporte")));
        for (const TLacreCollectionItem& l : u.lacUnidTransp) {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("lacUnidTransp"));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#283"), QStringLiteral("nLacre"), 1, 20, 1, l.nLacre, dLacre));
        }
        // The nested load units go between the seals and qtdRat, so this call cannot move below
        // the quantity without changing the sequence.
        AnexarTodos(n, GerarInfUnidCarga(u.infUnidCarga));
        n->AppendChild(AddNode(FormatoQtdRat(Versao400()), QStringLiteral("#296"), QStringLiteral("qtdRat"), 1, 5, 0,
            u.qtdRat, QStringLiteral("Quantidade Rateada")));
        r.push_back(std::move(no));
    }
    return r;
}

// Builds four levels: docAnt, issuer, idDocAnt and, inside it, paper or electronic documents. The
// caller has already made sure that there is at least one issuer. Each level checks its own limit
// after its loop, so a single run may add several alerts.
No TCTeXmlWriter::GerarDocAnt()
{
    const TEmiDocAntCollection& emissores = CTe.infCTeNorm.docAnt.emiDocAnt;
    No no = CreateElement(QStringLiteral("docAnt"));
    for (const TEmiDocAntCollectionItem& e : emissores) {
        TDoxXmlNode* em = no->AddChild(QStringLiteral("emiDocAnt"));
        em->AppendChild(AddNodeCNPJCPF(QStringLiteral("#346"), QStringLiteral("#347"), e.CNPJCPF, true, true));
        em->AppendChild(GerarIE(e.IE, e.UF));
        em->AppendChild(AddNode(T::tcTexto, QStringLiteral("#349"), QStringLiteral("UF"), 2, 2, 1, e.UF,
            QStringLiteral("Sigla da UF")));
        // The UF is appended first and checked afterwards, so an invalid one stays in the XML.
        ConferirUF(QStringLiteral("#349"), QStringLiteral("UF"), e.UF);
        em->AppendChild(AddNode(T::tcTexto, QStringLiteral("#350"), QStringLiteral("xNome"), 2, 60, 1, e.xNome, dNome));
        for (const TIdDocAntCollectionItem& id : e.idDocAnt) {
            TDoxXmlNode* g = em->AddChild(QStringLiteral("idDocAnt"));
            // Paper documents are written before electronic ones within the same idDocAnt. Nothing
            // here makes them exclusive: if both lists are filled, both go out.
            for (const TIdDocAntPapCollectionItem& p : id.idDocAntPap) {
                TDoxXmlNode* pap = g->AddChild(QStringLiteral("idDocAntPap"));
                pap->AppendChild(AddNode(T::tcTexto, QStringLiteral("#353"), QStringLiteral("tpDoc"), 2, 2, 1,
                    TipoDocumentoAnteriorCTeToStr(p.tpDoc), QStringLiteral("Tipo do Documento Fiscal")));
                pap->AppendChild(AddNode(T::tcTexto, QStringLiteral("#354"), QStringLiteral("serie"), 1, 3, 1, p.serie,
                    dSerie));
                pap->AppendChild(AddNode(T::tcTexto, QStringLiteral("#355"), QStringLiteral("subser"), 1, 2, 0, p.subser,
                    dSerie));
                pap->AppendChild(AddNode(T::tcTexto, QStringLiteral("#356"), QStringLiteral("nDoc"), 1, 30, 1, p.nDoc,
                    QStringLiteral("Numero do Documento Fiscal")));
                pap->AppendChild(AddNode(T::tcData, QStringLiteral("#357"), QStringLiteral("dEmi"), 10, 10, 1, p.dEmi,
                    dDataEmissao));
            }
            if (id.idDocAntPap.Count() > 990)
                AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#352"), QStringLiteral("idDocAntPap"),
                    QStringLiteral("Documentos de transporte anterior de Papel"), 990);
            for (const TIdDocAntEleCollectionItem& el : id.idDocAntEle) {
                TDoxXmlNode* ele = g->AddChild(QStringLiteral("idDocAntEle"));
                // The tag and the source field change together: chCTe is read from 3.00 on and
                // chave before that. Filling just the field of the other version sends an empty
                // required key.
                if (DesdeVersao300())
                    ele->AppendChild(AddNodeChave(QStringLiteral("#359"), QStringLiteral("chCTe"), el.chCTe, 1, dChaveDFe,
                        QStringLiteral("Chave de acesso do CT-e referenciado")));
                else
                    ele->AppendChild(AddNodeChave(QStringLiteral("#359"), QStringLiteral("chave"), el.chave, 1, dChaveDFe,
                        QStringLiteral("Chave de acesso do CT-e referenciado")));
            }
            if (id.idDocAntEle.Count() > 990)
                AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#358"), QStringLiteral("idDocAntEle"),
                    QStringLiteral("Documentos de transporte anterior eletrônicos"), 990);
        }
        // The limit of two is per issuer. It uses AdicionarAlerta with a text of its own, so the
        // number in the message must be changed together with the one in the test.
        if (e.idDocAnt.Count() > 2)
            AdicionarAlerta(QStringLiteral("#351"), QStringLiteral("idDocAnt"),
                QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 02"),
                QStringLiteral("Documentos de transporte anterior"));
    }
    if (emissores.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#345"), QStringLiteral("emiDocAnt"),
            QStringLiteral("Emissor do documento anterior"), 990);
    return no;
}

// Reached from two places in GerarInfCTeNorm: the CT-e OS from 3.00 and, for the remaining
// combinations, version 2.00.
TListaElementos TCTeXmlWriter::GerarSeg()
{
    TListaElementos r;
    const TSegCollection& lista = CTe.infCTeNorm.seg;
    for (const TSegCollectionItem& s : lista) {
        No no = CreateElement(QStringLiteral("seg"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#361"), QStringLiteral("respSeg"), 1, 1, 1,
            RspSegCTeToStr(s.respSeg), QStringLiteral("Responsável pelo Seguro")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#362"), QStringLiteral("xSeg"), 1, 30, 0, s.xSeg,
            QStringLiteral("Nome da Seguradora")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#363"), QStringLiteral("nApol"), 1, 20, 0, s.nApol,
            QStringLiteral("Número da Apólice")));
        // Endorsement number and cargo value belong to the regular CT-e; in the CT-e OS they are
        // left out even if the record has them.
        if (ModeloDF == TModeloCTe::moCTe) {
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#364"), QStringLiteral("nAver"), 1, 20, 0, s.nAver,
                QStringLiteral("Número da Averbação")));
            n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#365"), QStringLiteral("vCarga"), 1, 15, 0, V(s.vCarga),
                QStringLiteral("Valor da mercadoria para efeito de averbação")));
        }
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#360"), QStringLiteral("seg"),
            QStringLiteral("Informações de seguro da carga"), 990);
    return r;
}

// The list comes as a parameter because its owner depends on the version: norm.peri under
// infCTeNorm in 2.00 and the air record from 3.00.
TListaElementos TCTeXmlWriter::GerarPeri(const TPeriCollection& lista)
{
    TListaElementos r;
    for (const TPeriCollectionItem& p : lista) {
        No no = CreateElement(QStringLiteral("peri"));
        TDoxXmlNode* n = no.get();
        // The two layouts share nONU and qTotProd but differ in the rest. The newer one drops the
        // shipping name, risk class and packing group, so those fields of the record are ignored
        // from 3.00 on.
        if (DesdeVersao300()) {
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#13"), QStringLiteral("nONU"), 1, 4, 1, p.nONU,
                QStringLiteral("Número ONU/UN")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#14"), QStringLiteral("qTotEmb"), 1, 20, 1, p.qTotEmb,
                QStringLiteral("Quantidade Total de Embalagens")));
            // From 3.00 the total per product is nested in infTotAP next to its unit, while the
            // older layout keeps qTotProd directly under peri.
            TDoxXmlNode* ap = n->AddChild(QStringLiteral("infTotAP"));
            ap->AppendChild(AddNode(T::tcTexto, QStringLiteral("#16"), QStringLiteral("qTotProd"), 1, 20, 1, p.qTotProd,
                QStringLiteral("Quantidade total por produto")));
            ap->AppendChild(AddNode(T::tcTexto, QStringLiteral("#17"), QStringLiteral("uniAP"), 1, 1, 1,
                UniMedCTeToStr(p.uniAP), QStringLiteral("Unidade de Medida")));
        } else {
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#370"), QStringLiteral("nONU"), 1, 4, 1, p.nONU,
                QStringLiteral("Número ONU/UN")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#371"), QStringLiteral("xNomeAE"), 1, 150, 1, p.xNomeAE,
                QStringLiteral("Nome apropriado para embarque do produto")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#372"), QStringLiteral("xClaRisco"), 1, 40, 1,
                p.xClaRisco, QStringLiteral("Classe e Risco secundário")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#373"), QStringLiteral("grEmb"), 1, 6, 0, p.grEmb,
                QStringLiteral("Grupo de Embalagem")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#374"), QStringLiteral("qTotProd"), 1, 20, 1, p.qTotProd,
                QStringLiteral("Quantidade total por produto")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#375"), QStringLiteral("qVolTipo"), 1, 60, 0, p.qVolTipo,
                QStringLiteral("Quantidade e tipo de volumes")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#376"), QStringLiteral("pontoFulgor"), 1, 6, 0,
                p.pontoFulgor, QStringLiteral("Ponto de Fulgor")));
        }
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#369"), QStringLiteral("peri"), QStringLiteral("Produtos Perigosos"),
            990);
    return r;
}

// Called for the regular CT-e alone. All six fields of a vehicle are requested as required, and
// the chassis must have exactly 17 characters.
TListaElementos TCTeXmlWriter::GerarVeicNovos()
{
    TListaElementos r;
    const TVeicNovosCollection& lista = CTe.infCTeNorm.veicNovos;
    for (const TVeicNovosCollectionItem& v : lista) {
        No no = CreateElement(QStringLiteral("veicNovos"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#378"), QStringLiteral("chassi"), 17, 17, 1, v.chassi,
            QStringLiteral("Número do chassi")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#379"), QStringLiteral("cCor"), 1, 4, 1, v.cCor,
            QStringLiteral("Cor do Veículo")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#380"), QStringLiteral("xCor"), 1, 40, 1, v.xCor,
            QStringLiteral("Descrição da Cor")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#381"), QStringLiteral("cMod"), 1, 6, 1, v.cMod,
            QStringLiteral("Modelo do Veículo")));
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#382"), QStringLiteral("vUnit"), 1, 15, 1, V(v.vUnit),
            QStringLiteral("Valor Unitário do Veículo")));
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#383"), QStringLiteral("vFrete"), 1, 15, 1, V(v.vFrete),
            QStringLiteral("Frete Unitário")));
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#377"), QStringLiteral("veicNovos"),
            QStringLiteral("Veículos Novos"), 990);
    return r;
}

// Has no empty check: the caller must have seen a non-blank xObs. The text is required with 15 to
// 256 characters, so a short note such as "ok" would satisfy the caller's test but not this
// minimum.
No TCTeXmlWriter::GerarInfGlobalizado()
{
    No no = CreateElement(QStringLiteral("infGlobalizado"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#387"), QStringLiteral("xObs"), 15, 256, 1,
        CTe.infCTeNorm.infGlobalizado.xObs, QStringLiteral("Observações Gerais")));
    return no;
}

// Links the CT-e to multimodal ones by key. An empty list gives nullptr, so the caller may call it
// without a test of its own.
No TCTeXmlWriter::GerarInfServVinc()
{
    const TInfCTeMultimodalCollection& lista = CTe.infCTeNorm.infServVinc.infCTeMultimodal;
    if (lista.Count() == 0) return nullptr;
    No no = CreateElement(QStringLiteral("infServVinc"));
    for (const TInfCTeMultimodalCollectionItem& m : lista) {
        TDoxXmlNode* g = no->AddChild(QStringLiteral("infCTeMultimodal"));
        // The key goes through plain AddNode with a fixed length of 44 and not through
        // AddNodeChave, which most other keys here use.
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#390"), QStringLiteral("chCTeMultimodal"), 44, 44, 1,
            m.chCTeMultimodal, QStringLiteral("Chave do CT-e Multimodal")));
    }
    if (lista.Count() > 999)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#389"), QStringLiteral("infCTeMultimodal"),
            QStringLiteral("Informações do CT-e Multimodal"), 999);
    return no;
}

// ---------------------------------------------------------------------------
// Modais

No TCTeXmlWriter::GerarInfModal()
{
    // Wraps exactly one transport mode. versaoModal repeats the version of the CT-e itself, so the
    // mode has no version setting of its own.
    const TInfCTeNorm& norm = CTe.infCTeNorm;
    No no = CreateElement(QStringLiteral("infModal"));
    no->SetAttribute(QStringLiteral("versaoModal"), VersaoCTeToStr(VersaoDF));
    // The enum is turned into its code and then into a number, so a code such as "01" selects case
    // 1. toInt() gives 0 for text that is not a number; that falls to default and leaves infModal
    // with no child.
    switch (ModalToStr(CTe.ide.modal).toInt()) {
    // Road is the one mode with two layouts: rodoOS, read from CTe by the method itself, and rodo,
    // received as a parameter.
    case 1: no->AppendChild(ModeloDF == TModeloCTe::moCTeOS ? GerarRodoOS() : GerarRodo(norm.rodo)); break;
    case 2: no->AppendChild(GerarAereo(norm.aereo)); break;
    case 3: no->AppendChild(GerarAquav(norm.aquav)); break;
    case 4: no->AppendChild(GerarFerrov()); break;
    case 5: no->AppendChild(GerarDuto()); break;
    case 6: no->AppendChild(GerarMultimodal()); break;
    default: break;
    }
    return no;
}

// Variant for the simplified CT-e, with the mode records taken from the parameter instead of
// infCTeNorm. It knows road, air and water; the other modes leave infModal empty.
No TCTeXmlWriter::GerarInfModalSimp(const TinfModal& modal)
{
    No no = CreateElement(QStringLiteral("infModal"));
    no->SetAttribute(QStringLiteral("versaoModal"), VersaoCTeToStr(VersaoDF));
    switch (ModalToStr(CTe.ide.modal).toInt()) {
    case 1: no->AppendChild(GerarRodo(modal.rodo)); break;
    case 2: no->AppendChild(GerarAereo(modal.aereo)); break;
    case 3: no->AppendChild(GerarAquav(modal.aquav)); break;
    default: break;
    }
    return no;
}

namespace {

// RNTRC: "ISENTO" como está (6), senão só os dígitos (8).
struct TRNTRC {
    // Value and length travel together because the caller passes the length as both minimum and
    // maximum to AddNode.
    QString valor;
    int tamanho;
};

TRNTRC AjustarRNTRC(const QString& rntrc)
{
    // The comparison is exact. "ISENTO" gives length 6, while "isento" has no digits and gives an
    // empty value with length 8. A number typed with dots, such as "12.345.678", becomes
    // "12345678".
    if (rntrc == QLatin1String("ISENTO")) return {rntrc, 6};
    return {SomenteDigitos(rntrc), 8};
}

} // namespace

// The content shrinks a great deal after 2.00: newer versions write RNTRC and the collection
// orders and stop there. In 2.00 toll vouchers, vehicles, seals and drivers follow, in that order.
// Used by both GerarInfModal and GerarInfModalSimp, so it reads nothing but the record passed in
// and the version.
No TCTeXmlWriter::GerarRodo(const TRodo& rodo)
{
    const bool v200 = VersaoDF == TVersaoCTe::ve200;
    No no = CreateElement(QStringLiteral("rodo"));
    TDoxXmlNode* n = no.get();
    const TRNTRC rntrc = AjustarRNTRC(rodo.RNTRC);
    const QString dRNTRC = QStringLiteral("Registro Nacional de Transportadores Rodoviários de Carga");
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#02"), QStringLiteral("RNTRC"), rntrc.tamanho, rntrc.tamanho, 1,
        rntrc.valor, dRNTRC));
    if (v200) {
        n->AppendChild(AddNode(T::tcData, QStringLiteral("#03"), QStringLiteral("dPrev"), 10, 10, 1, rodo.dPrev, dDataPrev));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#04"), QStringLiteral("lota"), 1, 1, 1,
            LotacaoCTeToStr(rodo.lota), QStringLiteral("Indicador de lotação")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#05"), QStringLiteral("CIOT"), 12, 12, 0, rodo.CIOT,
            QStringLiteral("Código Identificador da Operação de Transporte")));
    }

    for (const TOccCollectionItem& o : rodo.occ) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("occ"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#07"), QStringLiteral("serie"), 1, 3, 0, o.serie, dSerie));
        g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#08"), QStringLiteral("nOcc"), 1, 6, 1, o.nOcc,
            QStringLiteral("Número da Ordem de Coleta")));
        g->AppendChild(AddNode(T::tcData, QStringLiteral("#09"), QStringLiteral("dEmi"), 10, 10, 1, o.dEmi, dDataEmissao));
        TDoxXmlNode* em = g->AddChild(QStringLiteral("emiOcc"));
        // The order's issuer must be a company: AddNodeCNPJ is used here, whereas vehicle owners
        // go through AddNodeCNPJCPF and may be people.
        em->AppendChild(AddNodeCNPJ(QStringLiteral("#11"), o.emiOcc.CNPJ, 1058, true));
        em->AppendChild(AddNode(T::tcTexto, QStringLiteral("#12"), QStringLiteral("cInt"), 1, 10, 0, o.emiOcc.cInt,
            QStringLiteral("Código interno do emitente")));
        const QString dIE = QStringLiteral("Inscrição Estadual");
        em->AppendChild(AddNode(T::tcTexto, QStringLiteral("#13"), QStringLiteral("IE"), 2, 14, 1,
            SomenteDigitos(o.emiOcc.IE), dIE));
        // The IE is required in this group, so there is no blank test before the check. The
        // element holds digits alone, but validation sees the trimmed original text together with
        // the UF.
        if (Opcoes().ValidarInscricoes && !IEValida(o.emiOcc.IE.trimmed(), o.emiOcc.UF))
            AdicionarAlerta(QStringLiteral("#13"), QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
        em->AppendChild(AddNode(T::tcTexto, QStringLiteral("#14"), QStringLiteral("UF"), 2, 2, 1, o.emiOcc.UF, dUFIBGE));
        ConferirUF(QStringLiteral("#14"), QStringLiteral("UF"), o.emiOcc.UF);
        em->AppendChild(AddNode(T::tcTexto, QStringLiteral("#15"), QStringLiteral("fone"), 7, 12, 0,
            SomenteDigitos(o.emiOcc.fone), QStringLiteral("Telefone")));
    }
    if (rodo.occ.Count() > 10)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#06"), QStringLiteral("occ"),
            QStringLiteral("Ordens de Coleta associados"), 10);
    // From 3.00 the group ends here. Whatever is filled in valePed, veic, lacRodo or moto is
    // ignored, so fields valid for newer versions must be added above this line.
    if (!v200) return no;

    for (const TValePedCollectionItem& v : rodo.valePed) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("valePed"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#17"), QStringLiteral("CNPJForn"), 14, 14, 1, v.CNPJForn,
            DSC_CNPJ));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#18"), QStringLiteral("nCompra"), 1, 20, 1, v.nCompra,
            QStringLiteral("Número do Comprovante de Compra")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#19"), QStringLiteral("CNPJPg"), 14, 14, 0, v.CNPJPg, DSC_CNPJ));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#20"), QStringLiteral("vValePed"), 1, 15, 1, V(v.vValePed),
            QStringLiteral("Valor do Vale-Pedagio")));
    }
    if (rodo.valePed.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#16"), QStringLiteral("valePed"),
            QStringLiteral("Valor do Vale-Pedagio"), 990);

    // Kept in a variable because it controls two separate blocks, vehicles and drivers. Without
    // ltSim both lists are skipped even when filled, but seals are still written.
    const bool lotacao = rodo.lota == TpcteLotacao::ltSim;
    if (lotacao) {
        for (const TVeicCollectionItem& v : rodo.veic) {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("veic"));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#22"), QStringLiteral("cInt"), 1, 10, 0, v.cInt,
                QStringLiteral("Código interno do Veículo")));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#23"), QStringLiteral("RENAVAM"), 9, 11, 1, v.RENAVAM,
                QStringLiteral("RENAVAM")));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#24"), QStringLiteral("placa"), 1, 7, 1, v.placa,
                QStringLiteral("Placa do Veículo")));
            g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#25"), QStringLiteral("tara"), 1, 6, 1, v.tara,
                QStringLiteral("Tara em KG")));
            g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#26"), QStringLiteral("capKG"), 1, 6, 1, v.capKG,
                QStringLiteral("Capacidade em KG")));
            g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#27"), QStringLiteral("capM3"), 1, 3, 1, v.capM3,
                QStringLiteral("Capacidade em M3")));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#28"), QStringLiteral("tpProp"), 1, 1, 1,
                TipoPropriedadeCTeToStr(v.tpProp), QStringLiteral("Tipo de Proprietário")));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#29"), QStringLiteral("tpVeic"), 1, 1, 1,
                TipoVeiculoCTeToStr(v.tpVeic), QStringLiteral("Tipo de Veículo")));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#30"), QStringLiteral("tpRod"), 2, 2, 1,
                TipoRodadoToStr(v.tpRod), QStringLiteral("Tipo de Rodado")));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#31"), QStringLiteral("tpCar"), 2, 2, 1,
                TipoCarroceriaToStr(v.tpCar), QStringLiteral("Tipo de Carroceria")));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#32"), QStringLiteral("UF"), 2, 2, 1, v.UF, dUFIBGE));
            ConferirUF(QStringLiteral("#32"), QStringLiteral("UF"), v.UF);
            const TProp& p = v.prop;
            // The owner is optional as a whole. One of the three identifying fields opens the
            // group, and then the others are requested as required too: with just a name filled,
            // the document number and RNTRC are still asked for.
            if (!Vazio(p.CNPJCPF) || !Vazio(p.RNTRC) || !Vazio(p.xNome)) {
                TDoxXmlNode* pr = g->AddChild(QStringLiteral("prop"));
                pr->AppendChild(AddNodeCNPJCPF(QStringLiteral("#34"), QStringLiteral("#35"), p.CNPJCPF, true, true));
                // The same rule for exempt carriers applies to the owner as to the issuer, so
                // "ISENTO" is accepted in both places.
                const TRNTRC r = AjustarRNTRC(p.RNTRC);
                pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#36"), QStringLiteral("RNTRC"), r.tamanho, r.tamanho,
                    1, r.valor, dRNTRC));
                pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#37"), QStringLiteral("xNome"), 2, 60, 1, p.xNome,
                    dNome));
                pr->AppendChild(GerarIE(p.IE, p.UF));
                pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#39"), QStringLiteral("UF"), 2, 2, 1, p.UF, dUFIBGE));
                ConferirUF(QStringLiteral("#39"), QStringLiteral("UF"), p.UF);
                pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#40"), QStringLiteral("tpProp"), 1, 1, 1,
                    tpPropToStr(p.tpProp), QStringLiteral("Tipo de Proprietário")));
            }
        }
        if (rodo.veic.Count() > 4)
            AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#21"), QStringLiteral("veic"), QStringLiteral("Veiculos"), 4);
    }

    // The seals stand between vehicles and drivers. That is why the two blocks that depend on
    // lotacao are not joined into one.
    for (const TLacreCollectionItem& l : rodo.lacRodo) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("lacRodo"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#42"), QStringLiteral("nLacre"), 1, 20, 1, l.nLacre, dLacre));
    }
    if (rodo.lacRodo.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#41"), QStringLiteral("lacRodo"), QStringLiteral("Grupo de lacres"),
            990);

    if (lotacao) {
        for (const TMotoCollectionItem& m : rodo.moto) {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("moto"));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#44"), QStringLiteral("xNome"), 2, 60, 1, m.xNome, dNome));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#45"), QStringLiteral("CPF"), 11, 11, 1, m.CPF,
                QStringLiteral("CPF")));
        }
        if (rodo.moto.Count() > 990)
            AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#43"), QStringLiteral("moto"),
                QStringLiteral("Grupo de lacres"), 990);
    }
    return no;
}

// Takes no parameter because it has a single caller, GerarInfModal, and its record exists just in
// infCTeNorm. The vehicle and the charter details are optional and hang on separate tests.
No TCTeXmlWriter::GerarRodoOS()
{
    const TRodoOS& r = CTe.infCTeNorm.rodoOS;
    No no = CreateElement(QStringLiteral("rodoOS"));
    TDoxXmlNode* n = no.get();
    const QString dTAF = QStringLiteral("Termo de Autorização de Fretamento");
    const QString dReg = QStringLiteral("Número do Registro Estadual");
    // TAF and the state registration number exclude each other, with TAF winning if both are
    // filled. With neither, NroRegEstadual is the one requested, as a required field with an empty
    // value.
    if (!r.TAF.isEmpty())
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#02"), QStringLiteral("TAF"), 12, 12, 1, r.TAF, dTAF));
    else
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#03"), QStringLiteral("NroRegEstadual"), 25, 25, 1,
            r.NroRegEstadual, dReg));

    const TVeicOS& v = r.veic;
    // The plate decides whether the vehicle exists: a RENAVAM or an owner without a plate is not
    // written.
    if (!Vazio(v.placa)) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("veic"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#05"), QStringLiteral("placa"), 1, 7, 1, v.placa,
            QStringLiteral("Placa do Veículo")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#06"), QStringLiteral("RENAVAM"), 9, 11, 0, v.RENAVAM,
            QStringLiteral("RENAVAM")));
        const TPropOS& p = v.prop;
        // Here a document number or a name opens the owner group; the registration numbers do not
        // count. The choice between TAF and NroRegEstadual is then made again with the owner's own
        // data, independently of the carrier's.
        if (!Vazio(p.CNPJCPF) || !Vazio(p.xNome)) {
            TDoxXmlNode* pr = g->AddChild(QStringLiteral("prop"));
            pr->AppendChild(AddNodeCNPJCPF(QStringLiteral("#08"), QStringLiteral("#09"), p.CNPJCPF, true, true));
            if (!p.TAF.isEmpty())
                pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#10"), QStringLiteral("TAF"), 12, 12, 1, p.TAF, dTAF));
            else
                pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#11"), QStringLiteral("NroRegEstadual"), 25, 25, 1,
                    p.NroRegEstadual, dReg));
            pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#12"), QStringLiteral("xNome"), 2, 60, 1, p.xNome, dNome));
            pr->AppendChild(GerarIE(p.IE, p.UF));
            pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#14"), QStringLiteral("UF"), 2, 2, 1, p.UF, dUFIBGE));
            ConferirUF(QStringLiteral("#14"), QStringLiteral("UF"), p.UF);
            pr->AppendChild(AddNode(T::tcTexto, QStringLiteral("#15"), QStringLiteral("tpProp"), 1, 1, 1,
                tpPropToStr(p.tpProp), QStringLiteral("Tipo de Proprietário")));
        }
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#16"), QStringLiteral("UF"), 2, 2, 0, v.UF, dUFIBGE));
        // The UF is optional for this vehicle, so it is checked just when present; the owner's UF
        // above is required and is checked unconditionally.
        if (!Vazio(v.UF)) ConferirUF(QStringLiteral("#16"), QStringLiteral("UF"), v.UF);
    }

    const TinfFretamento& f = r.infFretamento;
    // Charter data needs both passenger transport and a chosen type. For another service a filled
    // tpFretamento is ignored.
    if (CTe.ide.tpServ == TpcteTipoServico::tsTranspPessoas && f.tpFretamento != TtpFretamento::tfNenhum) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("infFretamento"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#18"), QStringLiteral("tpFretamento"), 1, 1, 1,
            TpFretamentoCTeToStr(f.tpFretamento), QStringLiteral("Tipo de Fretamento")));
        // The trip time makes sense just for an occasional charter. It is written as text with its
        // time zone in 25 characters, the length of 2024-01-31T08:00:00-03:00.
        if (f.tpFretamento == TtpFretamento::tfEventual)
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#19"), QStringLiteral("dhViagem"), 25, 25, 0,
                DataHoraComFuso(f.dhViagem), QStringLiteral("Data / Hora da Viagem")));
    }
    return no;
}

// The same children appear in a different order by version, so tariff and cargo nature are built
// by lambdas and appended at the end in the order that the version requires.
No TCTeXmlWriter::GerarAereo(const TAereo& a)
{
    const bool v200 = VersaoDF == TVersaoCTe::ve200;
    No no = CreateElement(QStringLiteral("aereo"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#02"), QStringLiteral("nMinu"), 9, 9, 0, a.nMinu,
        QStringLiteral("Número da Minuta")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#03"), QStringLiteral("nOCA"), 11, 11, 0, a.nOCA,
        QStringLiteral("Número Operacional do Conhecimento Aéreo")));
    n->AppendChild(AddNode(T::tcData, QStringLiteral("#04"), QStringLiteral("dPrevAereo"), 10, 10, 0, a.dPrevAereo,
        dDataPrev));
    if (v200) {
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#05"), QStringLiteral("xLAgEmi"), 1, 20, 0, a.xLAgEmi,
            QStringLiteral("Identificação do Emissor")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#06"), QStringLiteral("IdT"), 1, 14, 0, a.IdT,
            QStringLiteral("Identificação Interna do Tomador")));
    }
    // Returns a new element on each call and is called once per run. CL and vTar are required, so
    // the tariff group is present even if the record is empty.
    auto tarifa = [this, &a] {
        No t = CreateElement(QStringLiteral("tarifa"));
        t->AppendChild(AddNode(T::tcTexto, QStringLiteral("#08"), QStringLiteral("CL"), 1, 2, 1, a.tarifa.CL,
            QStringLiteral("Classe")));
        t->AppendChild(AddNode(T::tcTexto, QStringLiteral("#09"), QStringLiteral("cTar"), 1, 4, 0, a.tarifa.cTar,
            QStringLiteral("Código da Tarifa")));
        t->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#10"), QStringLiteral("vTar"), 1, 15, 1, V(a.tarifa.vTar),
            QStringLiteral("Valor da Tarifa")));
        return t;
    };
    auto natCarga = [this, &a, v200]() -> No {
        const TNatCarga& c = a.natCarga;
        // The group is left out when it would have nothing to say. cIMP counts in 2.00 alone: with
        // cIMP "ABC" and no dimension or handling data, 2.00 creates the group and 3.00 returns
        // nullptr. The declared return type No is needed because one path returns nullptr and the
        // other an element.
        if (Vazio(c.xDime) && c.cInfManu.Count() == 0 && !(v200 && !c.cIMP.isEmpty())) return nullptr;
        No g = CreateElement(QStringLiteral("natCarga"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#12"), QStringLiteral("xDime"), 5, 14, 0, c.xDime,
            QStringLiteral("Dimensão")));
        // Handling codes are repeated cInfManu elements directly under natCarga, with no wrapper
        // around each of them.
        for (const TpInfManuCollectionItem& m : c.cInfManu)
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#13"), QStringLiteral("cInfManu"), 1, 2, 0,
                InfManuCTeToStr(m.cInfManu), QStringLiteral("Informações de Manuseio")));
        if (v200)
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#14"), QStringLiteral("cIMP"), 3, 3, 1, c.cIMP,
                QStringLiteral("Carga Especial")));
        return g;
    };
    // In 2.00 the tariff precedes the cargo nature; later versions swap them and add the dangerous
    // goods, which no longer go under infCTeNorm.
    if (v200) {
        n->AppendChild(tarifa());
        n->AppendChild(natCarga());
    } else {
        n->AppendChild(natCarga());
        n->AppendChild(tarifa());
        AnexarTodos(n, GerarPeri(a.peri));
    }
    return no;
}

// Used by the regular and the simplified CT-e. The version affects both which fields exist and
// where tpNav goes, so the appends follow one fixed sequence with version tests in between.
No TCTeXmlWriter::GerarAquav(const TAquav& a)
{
    const bool v200 = VersaoDF == TVersaoCTe::ve200;
    No no = CreateElement(QStringLiteral("aquav"));
    TDoxXmlNode* n = no.get();
    // Several descriptions contain accents, such as "Número do Booking", and are therefore read as
    // UTF-8, while ids and tags are ASCII.
    auto texto = [this, n](const char* id, const char* tag, int min, int max, int occ, const QString& v,
                     const char* d) {
        n->AppendChild(AddNode(T::tcTexto, QLatin1String(id), QLatin1String(tag), min, max, occ, v, QString::fromUtf8(d)));
    };
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#02"), QStringLiteral("vPrest"), 1, 15, 1, V(a.vPrest),
        QStringLiteral("Valor da prestação BC do AFRMM")));
    n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#03"), QStringLiteral("vAFRMM"), 1, 15, 1, V(a.vAFRMM),
        QStringLiteral("Valor da AFRMM")));
    if (v200) {
        texto("#04", "nBooking", 1, 10, 0, a.nBooking, "Número do Booking");
        texto("#05", "nCtrl", 1, 10, 0, a.nCtrl, "Número de Controle");
    }
    texto("#06", "xNavio", 1, 60, 1, a.xNavio, "Identificação do Navio");
    // Barges are written between the ship's name and the trip number. More than three raise an
    // alert, and all of them remain in the XML.
    for (const TBalsaCollectionItem& b : a.balsa) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("balsa"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#08"), QStringLiteral("xBalsa"), 1, 60, 1, b.xBalsa,
            QStringLiteral("Identificador da Balsa")));
    }
    if (a.balsa.Count() > 3)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#07"), QStringLiteral("balsa"),
            QStringLiteral("Identificador da Balsa"), 3);
    texto("#09", "nViag", 1, 10, 0, a.nViag, "Número da Viagem");
    texto("#10", "direc", 1, 1, 1, DirecaoCTeToStr(a.direc), "Direção");
    if (v200) {
        texto("#11", "prtEmb", 1, 60, 0, a.prtEmb, "Porto de Embarque");
        texto("#12", "prtTrans", 1, 60, 0, a.prtTrans, "Porto de Transbordo");
        texto("#13", "prtDest", 1, 60, 0, a.prtDest, "Porto de Destino");
        texto("#14", "tpNav", 1, 1, 1, TipoNavegacaoToStr(a.tpNav), "Tipo de Navegação");
    }
    texto("#15", "irin", 1, 10, 1, a.irin, "Irin do navio sempre deverá ser informado");
    for (const TdetContCollectionItem& c : a.detCont) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("detCont"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#17"), QStringLiteral("nCont"), 1, 20, 1, c.nCont,
            QStringLiteral("Identificação do Container")));
        // Seals are counted per container: three containers with three seals each raise no alert,
        // while one container with four does.
        for (const TLacreCollectionItem& l : c.lacre) {
            TDoxXmlNode* lac = g->AddChild(QStringLiteral("lacre"));
            lac->AppendChild(AddNode(T::tcTexto, QStringLiteral("#19"), QStringLiteral("nLacre"), 1, 20, 1, l.nLacre, dLacre));
        }
        if (c.lacre.Count() > 3)
            AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#18"), QStringLiteral("lacre"), dLacre, 3);
        // infDoc is created just if there is something to put in it. Paper invoices come before
        // electronic ones, and both may appear for the same container with their share in unidRat.
        if (c.infDoc.infNF.Count() > 0 || c.infDoc.infNFe.Count() > 0) {
            TDoxXmlNode* doc = g->AddChild(QStringLiteral("infDoc"));
            for (const TInfNFAquavCollectionItem& nf : c.infDoc.infNF) {
                TDoxXmlNode* x = doc->AddChild(QStringLiteral("infNF"));
                x->AppendChild(AddNode(T::tcTexto, QStringLiteral("#22"), QStringLiteral("serie"), 1, 3, 1, nf.serie, dSerie));
                x->AppendChild(AddNode(T::tcTexto, QStringLiteral("#23"), QStringLiteral("nDoc"), 1, 20, 1,
                    SomenteDigitos(nf.nDoc), QStringLiteral("Número da Nota Fiscal")));
                x->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#24"), QStringLiteral("unidRat"), 1, 5, 0, nf.unidRat,
                    QStringLiteral("Quantidade Rateada")));
            }
            if (c.infDoc.infNF.Count() > 999)
                AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#21"), QStringLiteral("infNF"),
                    QStringLiteral("Informações da Nota Fiscal"), 999);
            for (const TInfNFeAquavCollectionItem& nfe : c.infDoc.infNFe) {
                TDoxXmlNode* x = doc->AddChild(QStringLiteral("infNFe"));
                x->AppendChild(AddNodeChave(QStringLiteral("#26"), QStringLiteral("chave"), nfe.chave, 1, dChaveNFe));
                x->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#27"), QStringLiteral("unidRat"), 1, 5, 0,
                    nfe.unidRat, QStringLiteral("Quantidade Rateada")));
            }
            if (c.infDoc.infNFe.Count() > 999)
                AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#25"), QStringLiteral("infNFe"),
                    QStringLiteral("Informações da Nota Fiscal"), 999);
        }
    }
    if (a.detCont.Count() > 999)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#16"), QStringLiteral("detCont"),
            QStringLiteral("Detalhamento dos Containers"), 999);
    // From 3.00 tpNav is optional and comes last, after the containers; in 2.00 it is required and
    // stands before irin. The two conditions exclude each other, so the field is not written
    // twice.
    if (!v200) texto("#28", "tpNav", 1, 1, 0, TipoNavegacaoToStr(a.tpNav), "Tipo de Navegação");
    return no;
}

// The railways involved and the freight value change place between versions: inside trafMut from
// 3.00, directly under ferrov in 2.00. A lambda that receives the parent keeps a single copy of
// the railway layout.
No TCTeXmlWriter::GerarFerrov()
{
    const TFerrov& f = CTe.infCTeNorm.ferrov;
    const bool v200 = VersaoDF == TVersaoCTe::ve200;
    No no = CreateElement(QStringLiteral("ferrov"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#02"), QStringLiteral("tpTraf"), 1, 1, 1,
        TipoTrafegoCTeToStr(f.tpTraf), QStringLiteral("Tipo de Tráfego")));

    auto ferroEnv = [this, &f](TDoxXmlNode* pai) {
        for (const TFerroEnvCollectionItem& e : f.ferroEnv) {
            // An entry with neither CNPJ nor name is skipped, even if its address is filled. One
            // of the two is enough to keep it, and then both are requested.
            if (Vazio(e.CNPJ) && Vazio(e.xNome)) continue;
            TDoxXmlNode* g = pai->AddChild(QStringLiteral("ferroEnv"));
            g->AppendChild(AddNodeCNPJ(QStringLiteral("#10"), e.CNPJ, 1058, true));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#11"), QStringLiteral("cInt"), 1, 10, 0, e.cInt,
                QStringLiteral("Código interno da Ferrovia envolvida")));
            // A railway without a state registration gets neither the element nor the alert. If
            // present, it is checked against the UF of the railway's own address, so that UF must
            // be filled for the check to mean something.
            if (!Vazio(e.IE)) {
                const QString dIE = QStringLiteral("Inscrição Estadual");
                g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#12"), QStringLiteral("IE"), 2, 14, 1, e.IE, dIE));
                if (Opcoes().ValidarInscricoes && !IEValida(e.IE.trimmed(), e.enderFerro.UF))
                    AdicionarAlerta(QStringLiteral("#12"), QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
            }
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#13"), QStringLiteral("xNome"), 2, 60, 1, e.xNome, dNome));
            const TEnderFerro& d = e.enderFerro;
            TDoxXmlNode* end = g->AddChild(QStringLiteral("enderFerro"));
            GerarEnderecoBrasil(end, d.xLgr, d.nro, d.xCpl, d.xBairro, d.cMun, d.xMun, d.CEP, d.UF);
        }
    };

    // Mutual traffic alone has this group. From 3.00 the railways are written nowhere else, so
    // with another traffic type a filled ferroEnv list stays out of the XML.
    if (f.tpTraf == TpcteTipoTrafego::ttMutuo) {
        TDoxXmlNode* t = n->AddChild(QStringLiteral("trafMut"));
        t->AppendChild(AddNode(T::tcTexto, QStringLiteral("#04"), QStringLiteral("respFat"), 1, 1, 1, f.trafMut.respFat,
            QStringLiteral("Responsável pelo Faturamento")));
        t->AppendChild(AddNode(T::tcTexto, QStringLiteral("#05"), QStringLiteral("ferrEmi"), 1, 1, 1,
            TrafegoMutuoCTeToStr(f.trafMut.ferrEmi), QStringLiteral("Ferrovia Emitente do CTe")));
        if (!v200) {
            // This freight value comes from the trafMut record; the 2.00 branch below reads a
            // separate field of ferrov. Filling one does not fill the other.
            t->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#06"), QStringLiteral("vFrete"), 1, 15, 0,
                V(f.trafMut.vFrete), QStringLiteral("Valor Total do Frete")));
            t->AppendChild(AddNodeChave(QStringLiteral("#07"), QStringLiteral("chCTeFerroOrigem"),
                f.trafMut.chCTeFerroOrigem, 0, dChaveDFe));
            ferroEnv(t);
        }
    }
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#22"), QStringLiteral("fluxo"), 1, 10, 1, f.fluxo,
        QStringLiteral("Fluxo Ferroviário")));
    if (v200) {
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#07"), QStringLiteral("idTrem"), 1, 7, 0, f.idTrem,
            QStringLiteral("Identificação do Trem")));
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#08"), QStringLiteral("vFrete"), 1, 15, 0, V(f.vFrete),
            QStringLiteral("Valor Total do Frete")));
        // In 2.00 the railways are written whatever the traffic type, after the train and the
        // freight value.
        ferroEnv(n);
        // detVag: lista sempre vazia neste sistema.
    }
    return no;
}

// The layout does not depend on the version. The two dates are the required fields, and the tariff
// alone uses tcDecimal6 while other amounts in this file use two decimals.
No TCTeXmlWriter::GerarDuto()
{
    const TDuto& d = CTe.infCTeNorm.duto;
    No no = CreateElement(QStringLiteral("duto"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcDecimal6, QStringLiteral("#02"), QStringLiteral("vTar"), 1, 15, 0, V(d.vTar),
        QStringLiteral("Valor da Tarifa")));
    n->AppendChild(AddNode(T::tcData, QStringLiteral("#03"), QStringLiteral("dIni"), 10, 10, 1, d.dIni,
        QStringLiteral("Data inicial")));
    n->AppendChild(AddNode(T::tcData, QStringLiteral("#04"), QStringLiteral("dFim"), 10, 10, 1, d.dFim,
        QStringLiteral("Data final")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#05"), QStringLiteral("classDuto"), 1, 1, 0,
        ClassDutoCTeToStr(d.classDuto), QStringLiteral("Classificação do Dutoviário")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#06"), QStringLiteral("tpContratacao"), 1, 1, 0,
        TpContratacaoCTeToStr(d.tpContratacao),
        QStringLiteral("Tipo de contratação do serviço de transporte (apenas para gasoduto)")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#07"), QStringLiteral("codPontoEntrada"), 2, 20, 0,
        d.codPontoEntrada, QStringLiteral("Código do Ponto de Entrada")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#08"), QStringLiteral("codPontoSaida"), 2, 20, 0, d.codPontoSaida,
        QStringLiteral("Código do Ponto de Saída")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#09"), QStringLiteral("nContrato"), 2, 20, 0, d.nContrato,
        QStringLiteral("Número do Contrato de Capacidade")));
    return no;
}

// Certificate and negotiable flag are written in all versions; insurance is added from 3.00 when
// there is an insurer name.
No TCTeXmlWriter::GerarMultimodal()
{
    const TMultimodal& m = CTe.infCTeNorm.multimodal;
    No no = CreateElement(QStringLiteral("multimodal"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#02"), QStringLiteral("COTM"), 1, 255, 1, m.COTM,
        QStringLiteral("Número do Certificado do Operador de Transporte Multimodal")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#03"), QStringLiteral("indNegociavel"), 1, 1, 1,
        IndNegociavelCTeToStr(m.indNegociavel), QStringLiteral("Indicador Negociável")));
    // The insurer name is the key to the whole block: policy and endorsement numbers without it
    // are not written. Name and CNPJ go one level deeper, in infSeg, and the two numbers stay
    // directly under seg.
    if (DesdeVersao300() && !m.xSeg.isEmpty()) {
        TDoxXmlNode* seg = n->AddChild(QStringLiteral("seg"));
        TDoxXmlNode* inf = seg->AddChild(QStringLiteral("infSeg"));
        inf->AppendChild(AddNode(T::tcTexto, QStringLiteral("#06"), QStringLiteral("xSeg"), 1, 30, 0, m.xSeg,
            QStringLiteral("Nome da Seguradora")));
        inf->AppendChild(AddNodeCNPJ(QStringLiteral("#07"), m.CNPJ, 1058, true));
        seg->AppendChild(AddNode(T::tcTexto, QStringLiteral("#08"), QStringLiteral("nApol"), 1, 20, 0, m.nApol,
            QStringLiteral("Número da Apólice")));
        seg->AppendChild(AddNode(T::tcTexto, QStringLiteral("#09"), QStringLiteral("nAver"), 1, 20, 0, m.nAver,
            QStringLiteral("Número da Averbação")));
    }
    return no;
}

// ---------------------------------------------------------------------------
// CT-e OS e GTV-e

No TCTeXmlWriter::GerarInfServico()
{
    // Takes the place that infCarga has in the regular CT-e: a short description of the service
    // and, optionally, one quantity.
    const TInfServico& s = CTe.infCTeNorm.infServico;
    No no = CreateElement(QStringLiteral("infServico"));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#133"), QStringLiteral("xDescServ"), 1, 30, 1, s.xDescServ,
        QStringLiteral("Descrição do Serviço")));
    // infQ is single here, not a list, and is left out when the quantity is zero or negative.
    if (Positivo(s.qCarga)) {
        TDoxXmlNode* q = no->AddChild(QStringLiteral("infQ"));
        q->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#135"), QStringLiteral("qCarga"), 1, 15, 1, V(s.qCarga),
            QStringLiteral("Quantidade de Carga")));
    }
    return no;
}

TListaElementos TCTeXmlWriter::GerarInfDocRef()
{
    // Lists the documents that the CT-e OS refers to. An empty collection gives an empty list, and
    // infCTeNorm then shows no trace of it.
    TListaElementos r;
    const TinfDocRefCollection& lista = CTe.infCTeNorm.infDocRef;
    for (const TinfDocRefCollectionItem& d : lista) {
        No no = CreateElement(QStringLiteral("infDocRef"));
        TDoxXmlNode* n = no.get();
        // Each item is identified in one of two ways. A BP-e key replaces everything else, so
        // number, series, date and amount are ignored when chBPe is filled; without it, number and
        // date are required.
        if (d.chBPe.isEmpty()) {
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#137"), QStringLiteral("nDoc"), 1, 20, 1,
                SomenteDigitos(d.nDoc), QStringLiteral("Número da Nota Fiscal")));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#138"), QStringLiteral("serie"), 1, 3, 0, d.serie, dSerie));
            n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#139"), QStringLiteral("subserie"), 1, 3, 0, d.subserie,
                dSerie));
            n->AppendChild(AddNode(T::tcData, QStringLiteral("#140"), QStringLiteral("dEmi"), 10, 10, 1, d.dEmi,
                dDataEmissao));
            n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#141"), QStringLiteral("vDoc"), 1, 15, 0, V(d.vDoc),
                QStringLiteral("Valor Total do DF-e")));
        } else {
            n->AppendChild(AddNodeChave(QStringLiteral("#137"), QStringLiteral("chBPe"), d.chBPe, 1,
                QStringLiteral("Chave do BP-e")));
        }
        r.push_back(std::move(no));
    }
    if (lista.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#136"), QStringLiteral("infDocRef"),
            QStringLiteral("Informações de quantidades da Carga"), 990);
    return r;
}

// Ties a CT-e OS to the GTV-e documents it covers, each with its own price components. Reached
// just from the CT-e OS branch of GerarInfCTeNorm.
TListaElementos TCTeXmlWriter::GerarInfGTVe()
{
    TListaElementos r;
    const TinfGTVeCollection& lista = CTe.infCTeNorm.infGTVe;
    for (const TinfGTVeCollectionItem& g : lista) {
        No no = CreateElement(QStringLiteral("infGTVe"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#390"), QStringLiteral("chCTe"), 44, 44, 1, g.chCTe, dChaveDFe));
        for (const TinfGTVeCompCollectionItem& c : g.Comp) {
            // Unlike GerarComp, just the value decides: a component typed by tpComp has no
            // required name, so one with value 20 and an empty xComp is written.
            if (c.vComp.EhZero()) continue;
            TDoxXmlNode* comp = n->AddChild(QStringLiteral("Comp"));
            comp->AppendChild(AddNode(T::tcTexto, QStringLiteral("#212"), QStringLiteral("tpComp"), 1, 1, 1,
                TpCompCTeToStr(c.tpComp), QStringLiteral("Tipo de Componente")));
            comp->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#213"), QStringLiteral("vComp"), 1, 15, 1, V(c.vComp),
                QStringLiteral("Valor do Componente")));
            comp->AppendChild(AddNode(T::tcTexto, QStringLiteral("#213"), QStringLiteral("xComp"), 1, 15, 0, c.xComp,
                QStringLiteral("Descrição do Componente")));
        }
        // Counted for each GTV-e separately, with zero-valued components included in the count.
        if (g.Comp.Count() > 990)
            AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#211"), QStringLiteral("Comp"), QString(), 990);
        r.push_back(std::move(no));
    }
    if (lista.Count() > 999)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#"), QStringLiteral("infGTVe"),
            QStringLiteral("Informações do GTVe"), 999);
    return r;
}

// Puts the kinds of valuables first, then the total quantity, then the vehicles. The element is
// returned even when both lists are empty, with qCarga as its sole child, so the decision to call
// it rests with the caller.
No TCTeXmlWriter::GerarDetGTV()
{
    const TdetGTV& d = CTe.detGTV;
    No no = CreateElement(QStringLiteral("detGTV"));
    TDoxXmlNode* n = no.get();
    for (const TinfEspecieCollectionItem& e : d.infEspecie) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("infEspecie"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#139"), QStringLiteral("tpEspecie"), 1, 1, 1,
            EspecieCTeToStr(e.tpEspecie), QStringLiteral("Tipo de Espécie")));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#140"), QStringLiteral("vEspecie"), 1, 15, 1, e.vEspecie,
            QStringLiteral("Valor em Espécie")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#141"), QStringLiteral("tpNumerario"), 1, 1, 1,
            TpNumerarioCTeToStr(e.tpNumerario), QStringLiteral("Tipo de Numerário")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#142"), QStringLiteral("xMoedaEstr"), 2, 60, 0, e.xMoedaEstr,
            QStringLiteral("Nome da Moeda Estrangeira")));
    }
    if (d.infEspecie.Count() > 999)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#138"), QStringLiteral("infEspecie"), QString(), 999);
    n->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("#143"), QStringLiteral("qCarga"), 1, 15, 1, d.qCarga,
        QStringLiteral("Quantidade de Carga")));
    // These vehicles carry little more than a plate. RNTRC is optional and sent as stored, without
    // the "ISENTO" rule that GerarRodo applies.
    for (const TinfVeiculoCollectionItem& v : d.infVeiculo) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("infVeiculo"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#145"), QStringLiteral("placa"), 1, 7, 1, v.placa,
            QStringLiteral("Placa do Veículo")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#146"), QStringLiteral("UF"), 2, 2, 0, v.UF,
            QStringLiteral("Sigla da UF")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#147"), QStringLiteral("RNTRC"), 8, 8, 0, v.RNTRC,
            QStringLiteral("Registro Nacional de Transportadores Rodoviários de Carga")));
    }
    if (d.infVeiculo.Count() > 999)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#148"), QStringLiteral("infVeiculo"), QString(), 999);
    return no;
}

// ---------------------------------------------------------------------------
// Cobrança, substituição, complemento e anulação

No TCTeXmlWriter::GerarCobr(const TCobr& cobr)
{
    const TFat& f = cobr.fat;
    // The invoice exists if it has a number or an amount above zero. Cases: number "15" with zeros
    // gives fat; no number and vLiq 80 also gives fat; no number and zeros gives none.
    const bool fatura = !Vazio(f.nFat) || Positivo(f.vOrig) || Positivo(f.vDesc) || Positivo(f.vLiq);
    // Invoice and instalments are independent: instalments alone produce cobr without fat, and an
    // invoice alone produces it without dup. With neither, the caller gets nullptr and there is no
    // empty cobr.
    if (!fatura && cobr.dup.Count() == 0) return nullptr;
    No no = CreateElement(QStringLiteral("cobr"));
    TDoxXmlNode* n = no.get();
    if (fatura) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("fat"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#386"), QStringLiteral("nFat"), 1, 60, 0, f.nFat,
            QStringLiteral("Número da fatura")));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#387"), QStringLiteral("vOrig"), 1, 15, 0, V(f.vOrig),
            QStringLiteral("Valor Original da Fatura")));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#388"), QStringLiteral("vDesc"), 1, 15, 0, V(f.vDesc),
            QStringLiteral("Valor do desconto")));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#389"), QStringLiteral("vLiq"), 1, 15, 0, V(f.vLiq),
            QStringLiteral("Valor Líquido da Fatura")));
    }
    // Instalments are written as given: their sum is not compared with vLiq, and no maximum number
    // is checked.
    for (const TDupCollectionItem& d : cobr.dup) {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("dup"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#391"), QStringLiteral("nDup"), 1, 60, 0, d.nDup,
            QStringLiteral("Número da duplicata")));
        g->AppendChild(AddNode(T::tcData, QStringLiteral("#392"), QStringLiteral("dVenc"), 10, 10, 0, d.dVenc,
            QStringLiteral("Data de vencimento")));
        g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#393"), QStringLiteral("vDup"), 1, 15, 0, V(d.vDup),
            QStringLiteral("Valor da duplicata")));
    }
    return no;
}

No TCTeXmlWriter::GerarInfCteSub(const TInfCteSub& sub)
{
    const TpcteTipoCTe tipo = CTe.ide.tpCTe;
    // The record may hold data for other types, but just the two substitution types use it.
    // GerarInfCTeNorm lets through tcSubstituto and not tcSubstCTeSimpl, so the latter can arrive
    // here just from a caller of a different kind.
    if (tipo != TpcteTipoCTe::tcSubstituto && tipo != TpcteTipoCTe::tcSubstCTeSimpl) return nullptr;
    No no = CreateElement(QStringLiteral("infCteSub"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNodeChave(QStringLiteral("#395"), QStringLiteral("chCte"), sub.chCte, 1, dChaveDFe, dChaveNFe));

    // Chooses one of three ways to point to the taker's document: NF-e key first, then the data of
    // a paper invoice, and the CT-e key as the fallback. If none is filled, refCte is still
    // requested as required. It is a lambda because 2.00 and 3.00 both use it.
    auto tomaICMS = [this, &sub]() {
        No t = CreateElement(QStringLiteral("tomaICMS"));
        const TTomaICMS& ti = sub.tomaICMS;
        if (!Vazio(ti.refNFe)) {
            t->AppendChild(AddNodeChave(QStringLiteral("#397"), QStringLiteral("refNFe"), ti.refNFe, 1, dChaveDFe));
        } else if (!Vazio(ti.refNF.CNPJCPF)) {
            const TRefNF& r = ti.refNF;
            TDoxXmlNode* g = t->AddChild(QStringLiteral("refNF"));
            g->AppendChild(AddNodeCNPJCPF(QStringLiteral("#399"), QStringLiteral("#400"), r.CNPJCPF, true, true));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#401"), QStringLiteral("mod"), 2, 2, 1, r.mod,
                QStringLiteral("Modelo do Documento Fiscal")));
            g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#402"), QStringLiteral("serie"), 1, 3, 1, r.serie, dSerie));
            g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#403"), QStringLiteral("subserie"), 1, 3, 0, r.subserie,
                dSerie));
            g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#404"), QStringLiteral("nro"), 1, 6, 1, r.nro,
                QStringLiteral("Numero do Documento Fiscal")));
            g->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#405"), QStringLiteral("valor"), 1, 15, 1, V(r.valor),
                QStringLiteral("Valor do documento")));
            g->AppendChild(AddNode(T::tcData, QStringLiteral("#406"), QStringLiteral("dEmi"), 10, 10, 1, r.dEmi,
                dDataEmissao));
        } else {
            t->AppendChild(AddNodeChave(QStringLiteral("#407"), QStringLiteral("refCte"), ti.refCte, 1, dChaveDFe));
        }
        return t;
    };

    // The annulment key has two sources: nested in tomaNaoICMS in 2.00 and directly under sub in
    // 3.00. A filled key replaces tomaICMS in both. In 4.00 neither branch runs, so the
    // substituted key is followed at most by indAlteraToma.
    if (VersaoDF == TVersaoCTe::ve200) {
        if (Vazio(sub.tomaNaoICMS.refCteAnu)) {
            n->AppendChild(tomaICMS());
        } else {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("tomaNaoICMS"));
            g->AppendChild(AddNodeChave(QStringLiteral("#409"), QStringLiteral("refCteAnu"), sub.tomaNaoICMS.refCteAnu, 1,
                dChaveDFe));
        }
    } else if (VersaoDF == TVersaoCTe::ve300) {
        if (Vazio(sub.refCteAnu))
            n->AppendChild(tomaICMS());
        else
            n->AppendChild(AddNodeChave(QStringLiteral("#372"), QStringLiteral("refCteAnu"), sub.refCteAnu, 1, dChaveDFe));
    }
    // Written with the fixed value 1 when the taker changes and left out otherwise; there is no
    // element with 0.
    if (DesdeVersao300() && sub.indAlteraToma == TIndicador::tiSim)
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#385"), QStringLiteral("indAlteraToma"), 1, 1, 0,
            QStringLiteral("1"), QStringLiteral("Indicador de alteração de Tomador")));
    return no;
}

// Single-key form of the complement, read from infCteComp. GerarInfCteCompLista covers the form
// with several keys and reads a different collection; both use the element name infCteComp, so the
// caller must choose between them.
No TCTeXmlWriter::GerarInfCteComp()
{
    if (CTe.ide.tpCTe != TpcteTipoCTe::tcComplemento) return nullptr;
    No no = CreateElement(QStringLiteral("infCteComp"));
    // The tag alone changes with the version: chave in 2.00 and chCTe later. The value comes from
    // the same field in both cases.
    const QString tag = VersaoDF == TVersaoCTe::ve200 ? QStringLiteral("chave") : QStringLiteral("chCTe");
    no->AppendChild(AddNodeChave(QStringLiteral("#411"), tag, CTe.infCteComp.chCTe, 1, dChaveDFe, dChaveNFe));
    return no;
}

TListaElementos TCTeXmlWriter::GerarInfCteCompLista()
{
    TListaElementos r;
    // For other types an empty list is returned, even if the collection still holds keys, so the
    // caller can attach the result without testing the type.
    if (CTe.ide.tpCTe != TpcteTipoCTe::tcComplemento) return r;
    for (const TInfCteCompCollectionItem& c : CTe.infCteCompLista) {
        No no = CreateElement(QStringLiteral("infCteComp"));
        no->AppendChild(AddNodeChave(QStringLiteral("#383"), QStringLiteral("chCTe"), c.chCTe, 1, dChaveDFe));
        r.push_back(std::move(no));
    }
    // Eleven keys produce eleven elements plus an alert; the excess is reported, not cut.
    if (CTe.infCteCompLista.Count() > 10)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#382"), QStringLiteral("infCteComp"), QString(), 10);
    return r;
}

// Annulment needs just the key of the annulled CT-e and the date of issue of the declaration, and
// is returned for tcAnulacao alone.
No TCTeXmlWriter::GerarInfCteAnu()
{
    if (CTe.ide.tpCTe != TpcteTipoCTe::tcAnulacao) return nullptr;
    No no = CreateElement(QStringLiteral("infCteAnu"));
    no->AppendChild(AddNodeChave(QStringLiteral("#413"), QStringLiteral("chCte"), CTe.infCteAnu.chCte, 1, dChaveDFe));
    no->AppendChild(AddNode(T::tcData, QStringLiteral("#414"), QStringLiteral("dEmi"), 10, 10, 1, CTe.infCteAnu.dEmi,
        dDataEmissao));
    return no;
}

// ---------------------------------------------------------------------------
// CT-e simplificado

TListaElementos TCTeXmlWriter::GerarDet()
{
    // In the simplified CT-e each det item carries its own route, price and documents. The methods
    // for components and NF-es are reused with the lists of the item, which is why they take
    // parameters.
    TListaElementos r;
    const QString dMun = QStringLiteral("Código do Município onde o CT-e está sendo emitido");
    int item = 0;
    for (const TdetCollectionItem& d : CTe.det) {
        No no = CreateElement(QStringLiteral("det"));
        // The counter is raised before use, so items are numbered 1, 2, 3 in the order of the
        // collection; numbers are not stored in the items.
        no->SetAttribute(QStringLiteral("nItem"), QString::number(++item));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#027"), QStringLiteral("cMunIni"), 7, 7, 1, d.cMunIni, dMun));
        // Origin and destination are each checked right after being written. The check receives
        // tag and description so that its message can point to the right end of the route.
        ConferirMunicipio(QStringLiteral("#027"), QStringLiteral("cMunIni"), d.cMunIni, dMun);
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#028"), QStringLiteral("xMunIni"), 2, 60, 1, d.xMunIni,
            QStringLiteral("Nome do município")));
        n->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#030"), QStringLiteral("cMunFim"), 7, 7, 1, d.cMunFim, dMun));
        ConferirMunicipio(QStringLiteral("#030"), QStringLiteral("cMunFim"), d.cMunFim, dMun);
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#031"), QStringLiteral("xMunFim"), 2, 60, 1, d.xMunFim,
            QStringLiteral("Nome do município")));
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#209"), QStringLiteral("vPrest"), 1, 15, 1, V(d.vPrest),
            QStringLiteral("Valor total da prestação do serviço")));
        n->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#210"), QStringLiteral("vRec"), 1, 15, 1, V(d.vRec),
            QStringLiteral("Valor a Receber")));
        // Components come before NF-es and these before previous documents; the three lists are
        // independent and none is demanded here.
        AnexarTodos(n, GerarComp(d.Comp));
        AnexarTodos(n, GerarInfNFe(d.infNFe));
        for (const TinfDocAntCollectionItem& a : d.infDocAnt) {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("infDocAnt"));
            g->AppendChild(AddNodeChave(QStringLiteral("#298"), QStringLiteral("chCTe"), a.chCTe, 1, dChaveNFe));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#349"), QStringLiteral("tpPrest"), 1, 1, 1,
                TpPrestCTeToStr(a.tpPrest), QStringLiteral("Tipo de Prestação")));
            // Keys of partially transported NF-es belong to one previous CT-e. They are written
            // whatever tpPrest says, so the caller must fill the list just for the matching kind
            // of service.
            for (const TinfNFeTranspParcialCollectionItem& p : a.infNFeTranspParcial) {
                TDoxXmlNode* x = g->AddChild(QStringLiteral("infNFeTranspParcial"));
                x->AppendChild(AddNodeChave(QStringLiteral("#298"), QStringLiteral("chNFe"), p.chNFe, 1, dChaveNFe));
            }
            if (a.infNFeTranspParcial.Count() > 999)
                AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#351"), QStringLiteral("infNFeTranspParcial"),
                    QStringLiteral("Documentos de transporte anterior"), 999);
        }
        if (d.infDocAnt.Count() > 990)
            AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#345"), QStringLiteral("infDocAnt"),
                QStringLiteral("Emissor do documento anterior"), 990);
        r.push_back(std::move(no));
    }
    if (CTe.det.Count() > 999)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#148"), QStringLiteral("det"), QString(), 999);
    return r;
}

// Totals of the simplified CT-e come from CTe.total and are not summed from the det items: two
// items of 100 with a stored vTPrest of 180 give 180.
No TCTeXmlWriter::GerarTotal()
{
    No no = CreateElement(QStringLiteral("total"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#209"), QStringLiteral("vTPrest"), 1, 15, 1,
        V(CTe.total.vTPrest), QStringLiteral("Valor total da prestação do serviço")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#210"), QStringLiteral("vTRec"), 1, 15, 1, V(CTe.total.vTRec),
        QStringLiteral("Valor a Receber")));
    // Read from the tax record, not from CTe.total, and requested as optional, whereas GerarImp
    // requires it for the models it covers.
    if (Versao400())
        no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("#250"), QStringLiteral("vTotDFe"), 1, 15, 0,
            CTe.imp.vTotDFe, QStringLiteral("Valor total do documento fiscal")));
    return no;
}

// ---------------------------------------------------------------------------
// Pagamentos vinculados e grupos finais

No TCTeXmlWriter::GerarPgtoVinc()
{
    // The element is created even for an empty list, so the caller has to decide whether pgtoVinc
    // applies.
    const TpgtoCollection& lista = CTe.pgtoVinc.pgto;
    No no = CreateElement(QStringLiteral("pgtoVinc"));
    for (const TpgtoCollectionItem& p : lista) {
        TDoxXmlNode* g = no->AddChild(QStringLiteral("pgto"));
        // The payment number comes from the record and is not counted here, unlike nItem in
        // GerarDet. Duplicate or missing numbers go out as they are.
        g->SetAttribute(QStringLiteral("nPag"), QString::number(p.nPag));
        g->SetAttribute(QStringLiteral("idTransacao"), p.idTransacao);
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#44"), QStringLiteral("tpMeioPgto"), 2, 2, 1, p.tpMeioPgto,
            QStringLiteral("Meio de pagamento utilizado")));
        // Punctuation is removed before the fixed length applies: a CNPJ must end up with 14
        // characters and its base, the first part that identifies the company, with 8.
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#44"), QStringLiteral("CNPJReceb"), 14, 14, 1,
            SomenteCaracteresCNPJCPF(p.CNPJReceb), QStringLiteral("CNPJ do recebedor do pagamento")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#44"), QStringLiteral("CNPJBasePSP"), 8, 8, 1,
            SomenteCaracteresCNPJCPF(p.CNPJBasePSP), QStringLiteral("CNPJ base da instituição financeira")));
    }
    if (lista.Count() > 99) AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#42"), QStringLiteral("pgto"), QString(), 99);
    return no;
}

// Lists who may fetch the XML, as companies or people, one element each. Beyond ten an alert is
// added and the extra entries remain.
TListaElementos TCTeXmlWriter::GerarAutXML()
{
    TListaElementos r;
    for (const TautXMLCollectionItem& a : CTe.autXML) {
        No no = CreateElement(QStringLiteral("autXML"));
        no->AppendChild(AddNodeCNPJCPF(QStringLiteral("F02"), QStringLiteral("F03"), a.CNPJCPF, true, true));
        r.push_back(std::move(no));
    }
    if (CTe.autXML.Count() > 10)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("F01"), QStringLiteral("autXML"), QString(), 10);
    return r;
}

No TCTeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec& r = CTe.infRespTec;
    // The CNPJ is the switch for the whole group. With it filled, contact, e-mail and phone are
    // all requested as required.
    if (r.CNPJ.isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("infRespTec"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNodeCNPJ(QStringLiteral("#82"), r.CNPJ, 1058, true));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#083"), QStringLiteral("xContato"), 2, 60, 1, r.xContato,
        QStringLiteral("Nome da pessoa a ser contatada")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#084"), QStringLiteral("email"), 6, 60, 1, r.email,
        QStringLiteral("Endereço de E-mail")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#085"), QStringLiteral("fone"), 7, 12, 1, r.fone,
        QStringLiteral("Telefone")));
    // Identifier and secret must both be set on the writer; with just one of them the pair idCSRT
    // and hashCSRT is omitted altogether, so a half-configured code does not reach the XML.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        n->AppendChild(AddNode(T::tcInteiro, QStringLiteral("#086"), QStringLiteral("idCSRT"), 3, 3, 1, IdCSRT,
            QStringLiteral("Identificador do código de segurança do responsável técnico")));
        // The hash mixes the secret with the access key, so ChaveCTe must already have its final
        // value when this runs; a key changed afterwards would leave a hash that no longer
        // matches. The secret itself is not written, just its hash.
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#087"), QStringLiteral("hashCSRT"), 28, 28, 1,
            CalcularHashCSRT(CSRT, ChaveCTe),
            QStringLiteral("Hash do token do código de segurança do responsável técnico")));
    }
    return no;
}

} // namespace cte
