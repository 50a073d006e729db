// Grupos do escritor do MDF-e depois de infModal: documentos por município
// de descarregamento, seguro, produto predominante, totais, lacres,
// autorizados, informações adicionais e responsável técnico.
#include "fiscal/mdfe/DoxMDFe.XmlWriter.h"
#include "fiscal/mdfe/DoxMDFe.XmlWriterApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/DocumentosBR.h"

namespace mdfe {

using namespace escrita;

namespace {

// Each method here reads the shared MDFe object and builds one element, appending AddNode results
// in the order the fields must have in the XML. Ownership goes up to the caller: groups that occur
// once return a unique_ptr, which for infAdic can be null, and repeatable groups return a
// TListaElementos that is empty when there is no input. GerarInfDoc does the deepest nesting and
// calls GerarInfUnidTransp and GerarPeri for the parts its documents have in common. Size limits,
// keys and codes are checked during the build; a failed count or code check raises an alert and
// the node is still built.
const QString dReentrega = QStringLiteral("Indicador de reentrega");
const QString dSegCod = QStringLiteral("Segundo código de barras");
const QString dChaveNFe = QStringLiteral("Chave de acesso das NF-e referenciadas");

} // namespace

// ---------------------------------------------------------------------------
// infDoc

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfDoc()
{
    // Walks the unloading municipalities and, under each one, picks the document lists to write
    // from the emitter type, the deferred loading flag and the modal. With no municipalities the
    // result is still an infDoc element, just without children, so callers get a non-null node.
    const TIde& ide = MDFe.ide;
    No no = CreateElement(QStringLiteral("infDoc"));
    // These two flags hold for the whole manifest, not for one municipality, so they are worked
    // out once before the loop. With tiNao and teTransportadora the CT-e branch runs; with tiNao
    // and another emitter type the NF-e branch runs; without tiNao neither does.
    const bool documentos = ide.indCarregaPosterior == TIndicador::tiNao;
    const bool deCTe = ide.tpEmit == TTpEmitenteMDFe::teTransportadora;

    for (const auto& mun : MDFe.infDoc.infMunDescarga) {
        // AddChild leaves the new node owned by its parent, so m and the e pointers below are
        // borrowed and must not outlive the tree held by no.
        TDoxXmlNode* m = no->AddChild(S("infMunDescarga"));
        m->AppendChild(AddNode(T::tcInteiro, S("#046"), S("cMunDescarga"), 7, 7, 1, mun.cMunDescarga,
            S("Código IBGE do município")));
        // The 7-digit size passed to AddNode does not prove that the code exists, so the value
        // gets a second check here. The field has already been appended by then, and a bad code
        // adds an alert without removing it.
        if (!CodigoMunicipioValido(mun.cMunDescarga))
            AdicionarAlerta(S("#045"), S("cMunDescarga"), ERR_MSG_INVALIDO, S("Código IBGE do município"));
        m->AppendChild(AddNode(T::tcTexto, S("#046"), S("xMunDescarga"), 2, 60, 1, mun.xMunDescarga,
            S("Nome do município")));

        // CT-e and CT belong to carriers, NF-e and NF to the other emitter types, and the two
        // conditions exclude each other. A carrier manifest with entries in infNFe therefore
        // writes none of them: lists that do not match tpEmit are passed over without an alert.
        if (documentos && deCTe) {
            for (const auto& cte : mun.infCTe) {
                TDoxXmlNode* e = m->AddChild(S("infCTe"));
                // The prefix is taken off once and the result is used for both the field and
                // ConferirChave, so the key that is checked is exactly the one that is written.
                const QString chave = RetirarPrefixoChave(cte.chCTe);
                const QString dChave = S("Chave de acesso do CT-e referenciado");
                e->AppendChild(AddNode(T::tcTexto, S("#049"), S("chCTe"), 44, 44, 1, chave, dChave));
                ConferirChave(chave, S("chCTe"), dChave);
                e->AppendChild(AddNode(T::tcTexto, S("#050"), S("SegCodBarra"), 36, 36, 0, cte.SegCodBarra, dSegCod));
                // indReentrega and, further down, peri go out only under Leiaute300. The guard has
                // to stay around each of them, because the same loop also serves the earlier
                // layout.
                if (Leiaute300())
                    e->AppendChild(AddNode(T::tcTexto, S("#050"), S("indReentrega"), 1, 1, 0, cte.indReentrega,
                        dReentrega));
                AnexarTodos(e, GerarInfUnidTransp(cte.infUnidTransp));
                if (Leiaute300()) {
                    AnexarTodos(e, GerarPeri(cte.peri));
                    const TinfEntregaParcial& parcial = cte.infEntregaParcial;
                    // Partial delivery needs the air modal and at least one non-zero amount, and
                    // then both amounts are written. With qtdTotal 10 and qtdParcial 0 both fields
                    // appear; with 0 and 0, or in another modal, the group is left out.
                    if (ide.modal == TModalMDFe::moAereo
                        && (parcial.qtdTotal != Currency() || parcial.qtdParcial != Currency())) {
                        TDoxXmlNode* p = e->AddChild(S("infEntregaParcial"));
                        p->AppendChild(AddNode(T::tcDecimal4, S("#97"), S("qtdTotal"), 1, 15, 1, V(parcial.qtdTotal),
                            S("Quantidade Total")));
                        p->AppendChild(AddNode(T::tcDecimal4, S("#98"), S("qtdParcial"), 1, 15, 1,
                            V(parcial.qtdParcial), S("Quantidade Parcial")));
                    }
                    // The field is a presence flag: it is written with the fixed value 1 for
                    // tieSim, and any other value leaves the element out instead of writing a
                    // "no".
                    if (cte.indPrestacaoParcial == TIndicadorEx::tieSim)
                        e->AppendChild(AddNode(T::tcTexto, S("#"), S("indPrestacaoParcial"), 1, 1, 0, S("1")));
                    for (const auto& nfe : cte.infNFePrestParcial) {
                        TDoxXmlNode* p = e->AddChild(S("infNFePrestParcial"));
                        p->AppendChild(AddNode(T::tcTexto, S("#060"), S("chNFe"), 44, 44, 1, nfe.chNFe,
                            S("Chave do DFe")));
                    }
                    if (cte.infNFePrestParcial.Count() > 990)
                        AlertaOcorrencias(S("#059"), S("infNFePrestParcial"), 990);
                }
            }
            // The count is tested after the loop, so documents over the limit are still written
            // and the alert comes on top. Exactly 20000 raises nothing, 20001 does. The limit
            // applies per municipality, not to the manifest.
            if (mun.infCTe.Count() > 20000) AlertaOcorrencias(S("#048"), S("infCTe"), 20000);

            // Paper CT documents have no access key, so they are identified by number, series,
            // subseries and date. They share the carrier condition with infCTe, and one
            // municipality may carry both lists, with infCTe written first.
            for (const auto& ct : mun.infCT) {
                TDoxXmlNode* e = m->AddChild(S("infCT"));
                e->AppendChild(AddNode(T::tcTexto, S("#052"), S("nCT"), 1, 20, 1, ct.nCT, S("Número do CT")));
                e->AppendChild(AddNode(T::tcInteiro, S("#053"), S("serie"), 1, 3, 1, ct.serie,
                    S("Série do Documento Fiscal")));
                e->AppendChild(AddNode(T::tcInteiro, S("#054"), S("subser"), 1, 2, 1, ct.subser, S("Subsérie do CT")));
                e->AppendChild(AddNode(T::tcData, S("#055"), S("dEmi"), 10, 10, 1, ct.dEmi, S("Data de emissão")));
                e->AppendChild(AddNode(T::tcDecimal2, S("#056"), S("vCarga"), 1, 15, 1, V(ct.vCarga),
                    S("Valor do documento")));
                AnexarTodos(e, GerarInfUnidTransp(ct.infUnidTransp));
            }
            if (mun.infCT.Count() > 10000) AlertaOcorrencias(S("#048"), S("infCT"), 10000);
        }

        // Mirrors the carrier branch for the other emitter types. The NF-e loop has no partial
        // delivery or partial service groups; apart from its key field it follows the same steps
        // as the CT-e loop.
        if (documentos && !deCTe) {
            for (const auto& nfe : mun.infNFe) {
                TDoxXmlNode* e = m->AddChild(S("infNFe"));
                const QString chave = RetirarPrefixoChave(nfe.chNFe);
                e->AppendChild(AddNode(T::tcTexto, S("#049"), S("chNFe"), 44, 44, 1, chave, dChaveNFe));
                ConferirChave(chave, S("chNFe"), dChaveNFe);
                e->AppendChild(AddNode(T::tcTexto, S("#050"), S("SegCodBarra"), 36, 36, 0, nfe.SegCodBarra, dSegCod));
                if (Leiaute300())
                    e->AppendChild(AddNode(T::tcTexto, S("#050"), S("indReentrega"), 1, 1, 0, nfe.indReentrega,
                        dReentrega));
                AnexarTodos(e, GerarInfUnidTransp(nfe.infUnidTransp));
                if (Leiaute300()) AnexarTodos(e, GerarPeri(nfe.peri));
            }
            if (mun.infNFe.Count() > 20000) AlertaOcorrencias(S("#048"), S("infNFe"), 20000);

            for (const auto& nf : mun.infNF) {
                TDoxXmlNode* e = m->AddChild(S("infNF"));
                e->AppendChild(AddNode(T::tcTexto, S("#061"), S("CNPJ"), 14, 14, 1, nf.CNPJ, DSC_CNPJ));
                e->AppendChild(AddNode(T::tcTexto, S("#062"), S("UF"), 2, 2, 1, nf.UF, S("Sigla da UF")));
                // nNF is numeric in the model but the field is written as text, hence the
                // conversion: 123 becomes "123" and 0 becomes "0", not an empty string.
                e->AppendChild(AddNode(T::tcTexto, S("#063"), S("nNF"), 1, 20, 1, QString::number(nf.nNF),
                    S("Numero do Documento Fiscal")));
                e->AppendChild(AddNode(T::tcInteiro, S("#064"), S("serie"), 1, 3, 1, nf.serie,
                    S("Série do Documento Fiscal")));
                e->AppendChild(AddNode(T::tcData, S("#065"), S("dEmi"), 10, 10, 1, nf.dEmi, S("Data de emissão")));
                e->AppendChild(AddNode(T::tcDecimal2, S("#066"), S("vNF"), 1, 15, 1, V(nf.vNF),
                    S("Valor do documento")));
                e->AppendChild(AddNode(T::tcInteiro, S("#067"), S("PIN"), 2, 9, 0, nf.PIN, S("PIN SUFRAMA")));
                AnexarTodos(e, GerarInfUnidTransp(nf.infUnidTransp));
            }
            if (mun.infNF.Count() > 10000) AlertaOcorrencias(S("#048"), S("infNF"), 10000);
        }

        // This test looks at the modal alone, so waterway manifests list their transported MDF-e
        // whatever the emitter type and even when the documents above are held back by
        // indCarregaPosterior.
        if (ide.modal == TModalMDFe::moAquaviario) {
            for (const auto& mdf : mun.infMDFeTransp) {
                TDoxXmlNode* e = m->AddChild(S("infMDFeTransp"));
                const QString chave = RetirarPrefixoChave(mdf.chMDFe);
                e->AppendChild(AddNode(T::tcTexto, S("#049"), S("chMDFe"), 44, 44, 1, chave, dChaveNFe));
                ConferirChave(chave, S("chMDFe"), dChaveNFe);
                if (Leiaute300())
                    e->AppendChild(AddNode(T::tcTexto, S("#050"), S("indReentrega"), 1, 1, 0, mdf.indReentrega,
                        dReentrega));
                AnexarTodos(e, GerarInfUnidTransp(mdf.infUnidTransp));
                if (Leiaute300()) AnexarTodos(e, GerarPeri(mdf.peri));
            }
            if (mun.infMDFeTransp.Count() > 20000) AlertaOcorrencias(S("#048"), S("infMDFeTransp"), 20000);
        }
    }
    // This limit covers the whole manifest, unlike the per-municipality limits above, so it is
    // tested once, after the outer loop.
    if (MDFe.infDoc.infMunDescarga.Count() > 1000) AlertaOcorrencias(S("#045"), S("infMunDescarga"), 1000);
    return no;
}

TListaElementos TMDFeXmlWriter::GerarInfUnidTransp(const TinfUnidTranspCTeCollection& lista)
{
    // Shared by the five document types of GerarInfDoc, so a change here shows up under CT-e, CT,
    // NF-e, NF and MDF-e alike. It returns loose nodes and leaves it to AnexarTodos to place them,
    // since the parent element differs by caller.
    TListaElementos elementos;
    for (const auto& u : lista) {
        No no = CreateElement(QStringLiteral("infUnidTransp"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, S("#052"), S("tpUnidTransp"), 1, 1, 1, UnidTranspToStr(u.tpUnidTransp),
            S("Tipo de Unidade de Transporte")));
        n->AppendChild(AddNode(T::tcTexto, S("#053"), S("idUnidTransp"), 1, 20, 1, u.idUnidTransp,
            S("Identificação da Unidade de Transporte")));
        for (const auto& lacre : u.lacUnidTransp) {
            TDoxXmlNode* l = n->AddChild(S("lacUnidTransp"));
            l->AppendChild(AddNode(T::tcTexto, S("#055"), S("nLacre"), 1, 20, 1, lacre.nLacre, S("Número dos Lacres")));
        }
        if (u.lacUnidTransp.Count() > 990) AlertaOcorrencias(S("#054"), S("lacUnidTransp"), 990);
        // Cargo units nest inside the transport unit and carry seals of their own, which is why
        // nLacre appears at two levels. The 990 limits count per parent: two cargo units with 600
        // seals each raise no alert.
        for (const auto& c : u.infUnidCarga) {
            TDoxXmlNode* e = n->AddChild(S("infUnidCarga"));
            e->AppendChild(AddNode(T::tcTexto, S("#057"), S("tpUnidCarga"), 1, 1, 1, UnidCargaToStr(c.tpUnidCarga),
                S("Tipo de Unidade de Carga")));
            e->AppendChild(AddNode(T::tcTexto, S("#058"), S("idUnidCarga"), 1, 20, 1, c.idUnidCarga,
                S("Identificação da Unidade de Carga")));
            for (const auto& lacre : c.lacUnidCarga) {
                TDoxXmlNode* l = e->AddChild(S("lacUnidCarga"));
                l->AppendChild(AddNode(T::tcTexto, S("#060"), S("nLacre"), 1, 20, 1, lacre.nLacre,
                    S("Número dos Lacres")));
            }
            if (c.lacUnidCarga.Count() > 990) AlertaOcorrencias(S("#059"), S("lacUnidCarga"), 990);
            e->AppendChild(AddNode(T::tcDecimal2, S("#061"), S("qtdRat"), 1, 5, 1, V(c.qtdRat),
                S("Quantidade Rateada")));
        }
        if (u.infUnidCarga.Count() > 990) AlertaOcorrencias(S("#056"), S("infUnidCarga"), 990);
        // The apportioned quantity closes the transport unit, after its seals and cargo units. The
        // cargo unit has a field with the same tag, but this one takes u.qtdRat and passes 0 where
        // the inner call passes 1, so the two are not interchangeable.
        n->AppendChild(AddNode(T::tcDecimal2, S("#062"), S("qtdRat"), 1, 5, 0, V(u.qtdRat), S("Quantidade Rateada")));
        // After the move no is empty, while n still points to the same node, which the list now
        // owns. Anything else to be added to this unit must come before this line.
        elementos.push_back(std::move(no));
    }
    if (lista.Count() > 990) AlertaOcorrencias(S("#89"), S("infUnidTransp"), 990);
    return elementos;
}

TListaElementos TMDFeXmlWriter::GerarPeri(const TPeriCTeCollection& lista)
{
    // Serves the CT-e, NF-e and transported MDF-e loops. The Leiaute300 test lies with the callers
    // and is not repeated here, so a new caller has to make it too.
    TListaElementos elementos;
    for (const auto& p : lista) {
        No no = CreateElement(QStringLiteral("peri"));
        TDoxXmlNode* n = no.get();
        n->AppendChild(AddNode(T::tcTexto, S("#90"), S("nONU"), 1, 15, 1, p.nONU, S("Número ONU/UN")));
        n->AppendChild(AddNode(T::tcTexto, S("#91"), S("xNomeAE"), 1, 150, 0, p.xNomeAE,
            S("Nome apropriado para embarque do produto")));
        n->AppendChild(AddNode(T::tcTexto, S("#92"), S("xClaRisco"), 1, 40, 0, p.xClaRisco,
            S("Classe e Risco secundário")));
        n->AppendChild(AddNode(T::tcTexto, S("#93"), S("grEmb"), 1, 6, 0, p.grEmb, S("Grupo de Embalagem")));
        // The total per product is text in the model and goes out as given, with no conversion or
        // rounding here, so it can carry up to 20 characters that need not form a plain number.
        n->AppendChild(AddNode(T::tcTexto, S("#94"), S("qTotProd"), 1, 20, 1, p.qTotProd,
            S("Quantidade total por produto")));
        n->AppendChild(AddNode(T::tcTexto, S("#95"), S("qVolTipo"), 1, 60, 0, p.qVolTipo,
            S("Quantidade e tipo de volumes")));
        elementos.push_back(std::move(no));
    }
    if (lista.Count() > 990) AlertaOcorrencias(S("#89"), S("peri"), 990);
    return elementos;
}

// ---------------------------------------------------------------------------
// seg, prodPred, tot, lacres, autXML, infAdic, infRespTec

TListaElementos TMDFeXmlWriter::GerarSeg()
{
    // Builds one seg per policy in MDFe.seg. The emitter type is read once because it decides, for
    // each of them, whether the insurer block can be left out.
    TListaElementos elementos;
    const TTpEmitenteMDFe tpEmit = MDFe.ide.tpEmit;
    for (const auto& s : MDFe.seg) {
        No no = CreateElement(QStringLiteral("seg"));
        TDoxXmlNode* n = no.get();

        TDoxXmlNode* resp = n->AddChild(S("infResp"));
        resp->AppendChild(AddNode(T::tcTexto, S("#120"), S("respSeg"), 1, 1, 1, RspSegMDFeToStr(s.respSeg),
            S("Responsável pelo Seguro")));
        // The document of the responsible party is written only when that party is the one hiring
        // the service. For any other respSeg, a filled CNPJCPF stays out of the XML.
        if (s.respSeg == TRspSegMDFe::rsTomadorServico)
            resp->AppendChild(AddNodeCNPJCPF(S("#121"), S("#122"), s.CNPJCPF, false, true));

        // Own-cargo carriers may leave the insurer out, so for teTranspCargaPropria the block
        // needs both name and CNPJ: a name with an empty CNPJ drops it. For other emitter types it
        // is written even when empty, so that AddNode gets to see the empty fields.
        const bool infSeg = tpEmit != TTpEmitenteMDFe::teTranspCargaPropria
            || (!s.xSeg.isEmpty() && !s.CNPJ.isEmpty());
        if (infSeg) {
            TDoxXmlNode* e = n->AddChild(S("infSeg"));
            e->AppendChild(AddNode(T::tcTexto, S("#130"), S("xSeg"), 1, 30, 1, s.xSeg, S("Nome da Seguradora")));
            e->AppendChild(AddNodeCNPJCPF(S("#131"), S("#132"), s.CNPJ, true, true));
        }
        // Policy and endorsement numbers hang on seg itself, not on infSeg, so they are still
        // written when the insurer block is left out.
        n->AppendChild(AddNode(T::tcTexto, S("#126"), S("nApol"), 1, 20, 0, s.nApol, S("Número da Apólice")));
        for (const auto& a : s.aver)
            n->AppendChild(AddNode(T::tcTexto, S("#127"), S("nAver"), 1, 40, 0, a.nAver, S("Número da Averbação")));
        if (s.aver.Count() > 990) AlertaOcorrencias(S("#"), S("nAver"), 990);
        elementos.push_back(std::move(no));
    }
    if (MDFe.seg.Count() > 990) AlertaOcorrencias(S("#118"), S("seg"), 990);
    return elementos;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarProdPred()
{
    // Writes the predominant product and, if a location was given, the infLotacao group. There is
    // no check for an empty product: the method always returns a node, and whether to call it is
    // up to the caller.
    const TprodPred& p = MDFe.prodPred;
    No no = CreateElement(QStringLiteral("prodPred"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, S("#136"), S("tpCarga"), 2, 2, 1, CargaToStr(p.tpCarga), S("Tipo de Carga")));
    n->AppendChild(AddNode(T::tcTexto, S("#137"), S("xProd"), 1, 120, 1, p.xProd,
        S("Descrição do Produto ou Serviço")));
    n->AppendChild(AddNode(T::tcTexto, S("#138"), S("cEAN"), 0, 14, 0, p.cEAN, S("Código de Barra do Item")));
    n->AppendChild(AddNode(T::tcTexto, S("#139"), S("NCM"), 2, 8, 0, p.NCM, S("Código NCM")));

    // Zero stands for "not given" in the three fields. Testing each coordinate on its own keeps a
    // point on the equator valid: latitude 0 with longitude -51 counts as a location, while 0 and
    // 0 does not.
    auto temLocal = [](const TinfLocal& l) { return l.CEP > 0 || l.latitude != 0 || l.longitude != 0; };
    // One known end is enough to open the group, and then both ends are created. If only the
    // loading place has a CEP, infLocalDescarrega still comes out, without children.
    if (temLocal(p.infLocalCarrega) || temLocal(p.infLocalDescarrega)) {
        TDoxXmlNode* lot = n->AddChild(S("infLotacao"));
        auto local = [this, lot](const char* nome, const TinfLocal& l) {
            TDoxXmlNode* e = lot->AddChild(QString::fromLatin1(nome));
            // The CEP wins over the coordinates: when it is above zero, latitude and longitude are
            // ignored even if filled. Without a CEP both coordinates are written together,
            // including one that is zero.
            if (l.CEP > 0) {
                e->AppendChild(AddNode(T::tcInteiro, S("#141"), S("CEP"), 8, 8, 1, l.CEP, S("CEP")));
            } else if (l.latitude != 0 || l.longitude != 0) {
                e->AppendChild(AddNode(T::tcDecimal6, S("#142"), S("latitude"), 1, 10, 1, l.latitude, S("Latitude")));
                e->AppendChild(AddNode(T::tcDecimal6, S("#143"), S("longitude"), 1, 11, 1, l.longitude,
                    S("Longitude")));
            }
        };
        local("infLocalCarrega", p.infLocalCarrega);
        local("infLocalDescarrega", p.infLocalDescarrega);
    }
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarTot()
{
    // The totals are copied from MDFe.tot and not counted from the lists written by GerarInfDoc.
    // Code that adds or removes documents must update these numbers too, or the two groups will
    // disagree.
    const Ttot& t = MDFe.tot;
    No no = CreateElement(QStringLiteral("tot"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcInteiro, S("#069"), S("qCTe"), 1, 4, 0, t.qCTe,
        S("Quantidade total de CTe relacionados no Manifesto")));
    n->AppendChild(AddNode(T::tcInteiro, S("#070"), S("qCT"), 1, 4, 0, t.qCT,
        S("Quantidade total de CT relacionados no Manifesto")));
    n->AppendChild(AddNode(T::tcInteiro, S("#071"), S("qNFe"), 1, 4, 0, t.qNFe,
        S("Quantidade total de NFe relacionados no Manifesto")));
    n->AppendChild(AddNode(T::tcInteiro, S("#072"), S("qNF"), 1, 4, 0, t.qNF,
        S("Quantidade total de NF relacionados no Manifesto")));
    n->AppendChild(AddNode(T::tcInteiro, S("#073"), S("qMDFe"), 1, 4, 0, t.qMDFe,
        S("Quantidade total de NF relacionados no Manifesto")));
    n->AppendChild(AddNode(T::tcDecimal2, S("#074"), S("vCarga"), 1, 15, 1, V(t.vCarga), S("Valor do documento")));
    n->AppendChild(AddNode(T::tcTexto, S("#075"), S("cUnid"), 2, 2, 1, UnidMedToStr(t.cUnid),
        S("Código da unidade de medida")));
    n->AppendChild(AddNode(T::tcDecimal4, S("#076"), S("qCarga"), 1, 15, 1, V(t.qCarga),
        S("Peso Bruto Total da Carga / Mercadoria Transportada")));
    return no;
}

TListaElementos TMDFeXmlWriter::GerarLacres()
{
    // Each seal gets its own lacres element instead of sharing one parent, which is why a list is
    // returned and not a single node.
    TListaElementos elementos;
    for (const auto& l : MDFe.lacres) {
        No no = CreateElement(QStringLiteral("lacres"));
        no->AppendChild(AddNode(T::tcTexto, S("#060"), S("nLacre"), 1, 20, 1, l.nLacre, S("Número dos Lacres")));
        elementos.push_back(std::move(no));
    }
    if (MDFe.lacres.Count() > 990) AlertaOcorrencias(S("#076"), S("lacres"), 990);
    return elementos;
}

TListaElementos TMDFeXmlWriter::GerarAutXML()
{
    TListaElementos elementos;
    for (const auto& a : MDFe.autXML) {
        No no = CreateElement(QStringLiteral("autXML"));
        // One value holds either a CNPJ or a CPF, so two field codes are passed, and
        // AddNodeCNPJCPF deals with both kinds.
        no->AppendChild(AddNodeCNPJCPF(S("#305"), S("#306"), a.CNPJCPF, true, true));
        elementos.push_back(std::move(no));
    }
    // Here the limit is 10, much lower than in the other groups: the eleventh entry raises the
    // alert and is still written.
    if (MDFe.autXML.Count() > 10) AlertaOcorrencias(S("#304"), S("autXML"), 10);
    return elementos;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfAdic()
{
    const TinfAdic& a = MDFe.infAdic;
    // Blank text counts as empty, so a field holding just spaces does not open the group, and null
    // tells the caller there is nothing to append. The trimming serves this test alone; the fields
    // below receive the original text.
    if (a.infAdFisco.trimmed().isEmpty() && a.infCpl.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("infAdic"));
    no->AppendChild(AddNode(T::tcTexto, S("#308"), S("infAdFisco"), 1, 2000, 0, a.infAdFisco,
        S("Informações adicionais de interesse do Fisco")));
    no->AppendChild(AddNode(T::tcTexto, S("#309"), S("infCpl"), 1, 5000, 0, a.infCpl,
        S("Informações complementares de interesse do Contribuinte")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfRespTec()
{
    // Contact data comes from the model, but IdCSRT, CSRT and ChaveAcesso are read from outside
    // infRespTec. They must hold their final values before this method runs.
    const TinfRespTec& r = MDFe.infRespTec;
    No no = CreateElement(QStringLiteral("infRespTec"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNodeCNPJ(S("#311"), r.CNPJ, 1058, true));
    n->AppendChild(AddNode(T::tcTexto, S("#312"), S("xContato"), 2, 60, 1, r.xContato,
        S("Nome da pessoa a ser contatada")));
    n->AppendChild(AddNode(T::tcTexto, S("#313"), S("email"), 6, 60, 1, r.email, S("Endereço de E-mail")));
    n->AppendChild(AddNode(T::tcTexto, S("#314"), S("fone"), 7, 12, 1, r.fone, S("Telefone")));
    // The identifier and the hash go out as a pair or not at all: a non-zero IdCSRT with an empty
    // CSRT writes neither.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        n->AppendChild(AddNode(T::tcInteiro, S("#315"), S("idCSRT"), 3, 3, 1, IdCSRT,
            S("Identificador do código de segurança do responsável técnico")));
        // The hash is computed from the code together with the access key, so it belongs to this
        // one document. If ChaveAcesso changes afterwards, this node has to be built again. The
        // CSRT itself is not written as a field here.
        n->AppendChild(AddNode(T::tcTexto, S("#316"), S("hashCSRT"), 28, 28, 1, CalcularHashCSRT(CSRT, ChaveAcesso),
            S("Hash do token do código de segurança do responsável técnico")));
    }
    return no;
}

} // namespace mdfe
