// Grupo infModal do escritor do MDF-e: rodoviário, aéreo, aquaviário e
// ferroviário.
#include "fiscal/mdfe/DoxMDFe.XmlWriter.h"
#include "fiscal/mdfe/DoxMDFe.XmlWriterApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/DocumentosBR.h"

namespace mdfe {

using namespace escrita;

namespace {

// Builds the part of the manifest that depends on the means of transport: GerarInfModal looks at
// ide.modal and appends the result of one method per modal. The road branch is the largest and is
// split into helpers for ANTT data, toll vouchers, payments, vehicles and owners. Leiaute300
// decides, often field by field, which tags exist and where they sit, so the order of the calls is
// part of the result. Helpers hand over ownership by unique_ptr, and GerarValePed and GerarProp
// return null when their group is empty. Failed count, UF and IE checks raise alerts while the
// build goes on.
const QString dRNTRC = QStringLiteral("Registro Nacional de Transportadores Rodoviários de Carga");
const QString dCIOT = QStringLiteral("Código Identificador da Operação de Transporte");
const QString dNome = QStringLiteral("Razão social ou Nome");
const QString dEstrangeiro = QStringLiteral("Identificação do Estrangeiro");
const QString dUFIBGE = QStringLiteral("Código IBGE da UF");
const QString dSiglaUF = QStringLiteral("Sigla da UF");
const QString dIE = QStringLiteral("Inscrição Estadual");

} // namespace

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfModal()
{
    No no = CreateElement(QStringLiteral("infModal"));
    // The modal has a version of its own, derived from the document version and the modal
    // together, so it is worked out here rather than copied from VersaoDF.
    no->SetAttribute(QStringLiteral("versaoModal"), VersaoModalToStr(VersaoDF, MDFe.ide.modal));
    // Exactly one modal group is written, and data filled in for another modal is ignored. There
    // is no default branch, so a value outside these four leaves infModal with its attribute and
    // no child; a new modal needs its own case.
    switch (MDFe.ide.modal) {
    case TModalMDFe::moRodoviario: no->AppendChild(GerarRodo()); break;
    case TModalMDFe::moAereo: no->AppendChild(GerarAereo()); break;
    case TModalMDFe::moAquaviario: no->AppendChild(GerarAquav()); break;
    case TModalMDFe::moFerroviario: no->AppendChild(GerarFerrov()); break;
    }
    return no;
}

// ---------------------------------------------------------------------------
// Rodoviário

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarRodo()
{
    // Both layouts pass through this method. Under Leiaute300 the carrier registration, CIOT and
    // toll data move into infANTT, while in the earlier layout they sit directly under rodo and
    // are read from other model fields.
    const Trodo& rodo = MDFe.rodo;
    No no = CreateElement(QStringLiteral("rodo"));
    TDoxXmlNode* n = no.get();
    // The lambda copies the raw pointer, not the unique_ptr, so no keeps ownership until the
    // return. It takes the node by value, which lets it accept the temporary from AddNode and move
    // it on. The same helper recurs in the methods below.
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    if (Leiaute300()) {
        const TinfANTT& antt = rodo.infANTT;
        // infANTT is optional, so one filled member is needed to open it. A manifest with just an
        // RNTRC gets the group; with no RNTRC and the four lists empty it is skipped.
        if (!antt.RNTRC.isEmpty() || antt.infCIOT.Count() > 0 || antt.valePed.disp.Count() > 0
            || antt.infContratante.Count() > 0 || antt.infPag.Count() > 0)
            add(GerarInfANTT());
    } else {
        // The earlier layout reads rodo.RNTRC and rodo.CIOT, not the copies in infANTT. Data
        // filled in for one layout does not show up in the other.
        add(AddNode(T::tcTexto, S("#02"), S("RNTRC"), 8, 8, 0, SomenteDigitos(rodo.RNTRC), dRNTRC));
        add(AddNode(T::tcTexto, S("#03"), S("CIOT"), 12, 12, 0, rodo.CIOT, dCIOT));
    }
    add(GerarVeicTracao());
    AnexarTodos(n, GerarVeicReboque());
    // The trailer limit is tested here and not in GerarVeicReboque, which just builds the list. A
    // fourth trailer raises the alert and is still written.
    if (rodo.veicReboque.Count() > 3) AlertaOcorrencias(S("#15"), S("veicReboque"), 3);
    // In the earlier layout the toll group follows the vehicles; under Leiaute300 it is added by
    // GerarInfANTT instead. The guard keeps it from appearing twice. The result can be null and
    // goes to add without a test.
    if (!Leiaute300()) add(GerarValePed());
    add(AddNode(T::tcTexto, S("#45"), S("codAgPorto"), 1, 16, 0, rodo.codAgPorto,
        S("Código de Agendamento no Porto")));
    // These seals belong to the vehicle and exist under Leiaute300 alone. They are separate from
    // the manifest seals in MDFe.lacres, and their limit of 990 is counted separately.
    if (Leiaute300()) {
        for (const auto& lacre : rodo.lacRodo) {
            TDoxXmlNode* l = n->AddChild(S("lacRodo"));
            l->AppendChild(AddNode(T::tcTexto, S("#58"), S("nLacre"), 1, 20, 1, lacre.nLacre, S("Número dos Lacres")));
        }
        if (rodo.lacRodo.Count() > 990) AlertaOcorrencias(S("#57"), S("lacRodo"), 990);
    }
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfANTT()
{
    // Reached only through GerarRodo under Leiaute300, so the layout is not tested again here. The
    // order is registration, CIOT, toll, contracting parties and payments, and it must be kept
    // when a field is added.
    const TinfANTT& antt = MDFe.rodo.infANTT;
    No no = CreateElement(QStringLiteral("infANTT"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, S("#02"), S("RNTRC"), 8, 8, 0, SomenteDigitos(antt.RNTRC), dRNTRC));

    for (const auto& ciot : antt.infCIOT) {
        TDoxXmlNode* c = n->AddChild(S("infCIOT"));
        c->AppendChild(AddNode(T::tcTexto, S("#05"), S("CIOT"), 12, 12, 0, ciot.CIOT, dCIOT));
        c->AppendChild(AddNodeCNPJCPF(S("#06"), S("#07"), ciot.CNPJCPF, true, true));
    }
    if (antt.infCIOT.Count() > 990) AlertaOcorrencias(S("#04"), S("infCIOT"), 990);

    // The toll group goes between the CIOT entries and the contracting parties. It may be null,
    // and no test is made here before it is passed on.
    n->AppendChild(GerarValePed());

    for (const auto& ct : antt.infContratante) {
        TDoxXmlNode* c = n->AddChild(S("infContratante"));
        c->AppendChild(AddNode(T::tcTexto, S("#25"), S("xNome"), 2, 60, 0, ct.xNome, dNome));
        // A contracting party has one identity: a foreign identifier takes the place of the CNPJ
        // or CPF. If both are filled in, the CNPJ or CPF is dropped without an alert.
        if (!ct.idEstrangeiro.isEmpty())
            c->AppendChild(AddNode(T::tcTexto, S("#26"), S("idEstrangeiro"), 2, 20, 0, ct.idEstrangeiro, dEstrangeiro));
        else
            c->AppendChild(AddNodeCNPJCPF(S("#26"), S("#26a"), ct.CNPJCPF, true, true));
        // The contract is written only when complete. A number with a value of zero, or a value
        // without a number, leaves the whole group out, so a half-filled contract never reaches
        // the XML.
        if (!ct.infContrato.NroContrato.isEmpty() && ct.infContrato.vContratoGlobal != Currency()) {
            TDoxXmlNode* k = c->AddChild(S("infContrato"));
            k->AppendChild(AddNode(T::tcTexto, S("#23"), S("NroContrato"), 1, 20, 1, ct.infContrato.NroContrato,
                S("Numero do Contrato do Transportador")));
            k->AppendChild(AddNode(T::tcDecimal2, S("#24"), S("vContratoGlobal"), 1, 15, 1,
                V(ct.infContrato.vContratoGlobal), S("Valor Global do Contrato")));
        }
    }
    if (antt.infContratante.Count() > 990) AlertaOcorrencias(S("#15"), S("infContratante"), 990);

    for (const auto& pag : antt.infPag) n->AppendChild(GerarInfPag(pag));
    if (antt.infPag.Count() > 990) AlertaOcorrencias(S("#15"), S("infPag"), 990);
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarValePed()
{
    // The toll data has two homes in the model, one for each layout. Nothing in either list and no
    // vehicle category means no group at all, which is reported as null; this test looks at both
    // homes before the layout is considered.
    const TvalePed& vpRodo = MDFe.rodo.valePed;
    const TvalePed& vpANTT = MDFe.rodo.infANTT.valePed;
    if (vpRodo.disp.Count() == 0 && vpANTT.disp.Count() == 0 && vpANTT.categCombVeic == TcategCombVeic::tcNenhum)
        return nullptr;

    // From here on a single source is used, picked by layout, and the other one is not read again.
    const TvalePed& vp = Leiaute300() ? vpANTT : vpRodo;
    No no = CreateElement(QStringLiteral("valePed"));
    TDoxXmlNode* n = no.get();
    const QString dForn = S("CNPJ da empresa fornecedora do Vale-Pedágio");
    const QString dPg = S("CNPJ do responsável pelo pagamento do Vale-Pedágio");
    const QString dCompra = S("Número do comprovante de compra");
    for (const auto& d : vp.disp) {
        TDoxXmlNode* e = n->AddChild(S("disp"));
        e->AppendChild(AddNode(T::tcTexto, S("#25"), S("CNPJForn"), 14, 14, 1, d.CNPJForn, dForn));
        if (Leiaute300()) {
            // One model field feeds two tags, told apart by length: 14 characters go out as
            // CNPJPg, and any other length, empty included, goes to CPFPg with a size of 11. The
            // value must come without punctuation, because a formatted CNPJ has 18 characters and
            // would land in the CPF tag.
            if (d.CNPJPg.size() == 14)
                e->AppendChild(AddNode(T::tcTexto, S("#26"), S("CNPJPg"), 14, 14, 0, d.CNPJPg, dPg));
            else
                e->AppendChild(AddNode(T::tcTexto, S("#26"), S("CPFPg"), 11, 11, 0, d.CNPJPg, dPg));
            e->AppendChild(AddNode(T::tcTexto, S("#27"), S("nCompra"), 1, 20, 0, d.nCompra, dCompra));
            e->AppendChild(AddNode(T::tcDecimal2, S("#28"), S("vValePed"), 1, 15, 1, V(d.vValePed),
                S("Valor do Vale-Pedagio")));
            e->AppendChild(AddNode(T::tcTexto, S("#27"), S("tpValePed"), 1, 2, 0, tpValePedToStr(d.tpValePed),
                S("Tipo de Vale Pedágio")));
        } else {
            // The earlier layout has no CPF tag, voucher value or voucher type, so the payer is
            // passed as a CNPJ whatever its length.
            e->AppendChild(AddNode(T::tcTexto, S("#26"), S("CNPJPg"), 14, 14, 0, d.CNPJPg, dPg));
            e->AppendChild(AddNode(T::tcTexto, S("#27"), S("nCompra"), 1, 20, 0, d.nCompra, dCompra));
        }
    }
    if (vp.disp.Count() > 990) AlertaOcorrencias(S("#24"), S("disp"), 990);
    // The vehicle category describes the toll group as a whole, so it is written once after the
    // vouchers and not inside each disp.
    if (Leiaute300())
        n->AppendChild(AddNode(T::tcTexto, S("#02"), S("categCombVeic"), 1, 2, 0,
            categCombVeicToStr(vp.categCombVeic), S("Categoria de Combinação Veicular")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarInfPag(const TinfPagCollectionItem& pag)
{
    // Builds one payment: who is paid, the components, the contract and its terms, the instalments
    // and the bank data. It works on the item it is given and not on MDFe, so GerarInfANTT can
    // call it for each entry.
    No no = CreateElement(QStringLiteral("infPag"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    add(AddNode(T::tcTexto, S("#25"), S("xNome"), 2, 60, 0, pag.xNome, dNome));
    // Follows the same rule as for contracting parties: the foreign identifier, when present,
    // replaces the CNPJ or CPF.
    if (!pag.idEstrangeiro.isEmpty())
        add(AddNode(T::tcTexto, S("#26"), S("idEstrangeiro"), 2, 20, 0, pag.idEstrangeiro, dEstrangeiro));
    else
        add(AddNodeCNPJCPF(S("#26"), S("#26a"), pag.CNPJCPF, true, true));

    // The components are written as given and are not added up or compared with vContrato, so
    // keeping the sums consistent is up to whoever fills in the model.
    for (const auto& comp : pag.Comp) {
        TDoxXmlNode* c = n->AddChild(S("Comp"));
        c->AppendChild(AddNode(T::tcTexto, S("#25"), S("tpComp"), 2, 2, 1, CompToStr(comp.tpComp),
            S("Tipo de Componente de Pagamento do Frete")));
        c->AppendChild(AddNode(T::tcDecimal2, S("#25"), S("vComp"), 1, 15, 1, V(comp.vComp),
            S("Valor do Componente de Pagamento do Frete")));
        c->AppendChild(AddNode(T::tcTexto, S("#25"), S("xComp"), 2, 60, 0, comp.xComp,
            S("Descrição do Componente de Pagamento do Frete (Outros)")));
    }
    if (pag.Comp.Count() > 990) AlertaOcorrencias(S("#15"), S("Comp"), 990);

    add(AddNode(T::tcDecimal2, S("#25"), S("vContrato"), 1, 15, 1, V(pag.vContrato), S("Valor do Contrato")));
    add(AddNode(T::tcTexto, S("#25"), S("indAltoDesemp"), 1, 1, 0, IndAltoDesempToStr(pag.indAltoDesemp)));
    add(AddNode(T::tcTexto, S("#25"), S("indPag"), 1, 1, 1, IndPagToStr(pag.indPag),
        S("Indicador da forma de pagamento")));
    add(AddNode(T::tcDecimal2, S("#25"), S("vAdiant"), 1, 15, 0, V(pag.vAdiant), S("Valor do Adiantamento")));
    // Another presence flag: "yes" writes the fixed value 1 and any other value omits the element.
    if (pag.indAntecipaAdiant == TIndicador::tiSim)
        add(AddNode(T::tcTexto, S("#25"), S("indAntecipaAdiant"), 1, 1, 1, S("1")));

    // Instalments make sense only for payment by term. For another indPag the list is skipped even
    // if filled, and its limit is not tested either.
    if (pag.indPag == TIndPag::ipPrazo) {
        for (const auto& prazo : pag.infPrazo) {
            TDoxXmlNode* p = n->AddChild(S("infPrazo"));
            // The number is padded with zeros on the left to three characters: 7 becomes "007" and
            // 12 becomes "012". rightJustified does not cut longer text, so 1000 stays at four
            // characters and exceeds the size of 3 passed to AddNode.
            p->AppendChild(AddNode(T::tcTexto, S("#25"), S("nParcela"), 3, 3, 1,
                QString::number(prazo.nParcela).rightJustified(3, QLatin1Char('0')), S("Numero da Parcela")));
            p->AppendChild(AddNode(T::tcData, S("#25"), S("dVenc"), 10, 10, 1, prazo.dVenc, S("Data de vencimento")));
            p->AppendChild(AddNode(T::tcDecimal2, S("#25"), S("vParcela"), 1, 15, 1, V(prazo.vParcela),
                S("Valor da Parcela")));
        }
        if (pag.infPrazo.Count() > 990) AlertaOcorrencias(S("#15"), S("infPrazo"), 990);
    }

    add(AddNode(T::tcTexto, S("#25"), S("tpAntecip"), 1, 1, 0, tpAntecipToStr(pag.tpAntecip),
        S("Tipo de Permissão de Antecipação das parcelas")));

    // infBanc is created before its content is known, so each payment has one. The branches below
    // then choose exactly one way of paying.
    TDoxXmlNode* banc = n->AddChild(S("infBanc"));
    const TinfBanc& b = pag.infBanc;
    // The order sets the priority: PIX first, then the CNPJ of the payment institution, then bank
    // and branch. With PIX and a bank account both filled in, only the PIX key is written.
    if (!b.PIX.isEmpty()) {
        banc->AppendChild(AddNode(T::tcTexto, S("#"), S("PIX"), 2, 60, 1, b.PIX, S("Chave PIX")));
    } else if (!b.CNPJIPEF.isEmpty()) {
        banc->AppendChild(AddNode(T::tcTexto, S("#"), S("CNPJIPEF"), 14, 14, 1, b.CNPJIPEF,
            S("CNPJ da Instituição de pagamento Eletrônico do Frete")));
    } else {
        // This is the fallback, so it also runs when no bank data was given, and AddNode then
        // receives the empty codes as fields marked 1.
        banc->AppendChild(AddNode(T::tcTexto, S("#"), S("codBanco"), 3, 5, 1, b.codBanco, S("Código do Banco")));
        banc->AppendChild(AddNode(T::tcTexto, S("#"), S("codAgencia"), 1, 10, 1, b.codAgencia,
            S("Código da Agência")));
    }
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarVeicTracao()
{
    // Builds the towing vehicle, which is a single object in the model, so the group is written
    // without testing whether it was filled in. Owner and drivers sit in the middle of the fields,
    // after the capacities and before the type codes.
    const TveicTracao& v = MDFe.rodo.veicTracao;
    No no = CreateElement(QStringLiteral("veicTracao"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    add(AddNode(T::tcTexto, S("#05"), S("cInt"), 1, 10, 0, v.cInt, S("Código interno do veículo")));
    add(AddNode(T::tcTexto, S("#06"), S("placa"), 1, 7, 1, v.placa, S("Placa do Veículo")));
    add(AddNode(T::tcTexto, S("#06a"), S("RENAVAM"), 9, 11, 0, v.RENAVAM, S("RENAVAM")));
    add(AddNode(T::tcInteiro, S("#07"), S("tara"), 1, 6, 1, v.tara, S("Tara em KG")));
    add(AddNode(T::tcInteiro, S("#08"), S("capKG"), 1, 6, 0, v.capKG, S("Capacidade em KG")));
    add(AddNode(T::tcInteiro, S("#09"), S("capM3"), 1, 6, 0, v.capM3, S("Capacidade em m3")));
    // The owner is optional: GerarProp returns null when there is none, and that result is passed
    // on here untested.
    add(GerarProp(v.prop));
    for (const auto& cond : v.condutor) {
        TDoxXmlNode* c = n->AddChild(S("condutor"));
        c->AppendChild(AddNode(T::tcTexto, S("#19"), S("xNome"), 2, 60, 1, cond.xNome, dNome));
        c->AppendChild(AddNode(T::tcTexto, S("#20"), S("CPF"), 11, 11, 1, cond.CPF, S("CPF")));
    }
    if (v.condutor.Count() > 10) AlertaOcorrencias(S("#18"), S("condutor"), 10);
    add(AddNode(T::tcTexto, S("#21"), S("tpRod"), 2, 2, 1, TipoRodadoToStr(v.tpRod), S("Tipo de Rodado")));
    add(AddNode(T::tcTexto, S("#22"), S("tpCar"), 2, 2, 1, TipoCarroceriaToStr(v.tpCar), S("Tipo de Carroceria")));
    add(AddNode(T::tcTexto, S("#23"), S("UF"), 2, 2, 0, v.UF, dUFIBGE));
    // An empty UF is accepted for the vehicle, so the check runs only on a filled one. The alert
    // names the abbreviation although the field above is described by the IBGE text.
    if (!v.UF.isEmpty() && !UFValida(v.UF)) AdicionarAlerta(S("#23"), S("UF"), ERR_MSG_INVALIDO, dSiglaUF);
    return no;
}

TListaElementos TMDFeXmlWriter::GerarVeicReboque()
{
    // Trailers repeat much of the towing vehicle but have no drivers and no tpRod, which is why
    // the two field lists are kept apart.
    TListaElementos lista;
    for (const auto& r : MDFe.rodo.veicReboque) {
        No no = CreateElement(QStringLiteral("veicReboque"));
        TDoxXmlNode* n = no.get();
        auto add = [n](No e) { n->AppendChild(std::move(e)); };
        add(AddNode(T::tcTexto, S("#05"), S("cInt"), 1, 10, 0, r.cInt, S("Código interno do veículo")));
        add(AddNode(T::tcTexto, S("#06"), S("placa"), 1, 7, 1, r.placa, S("Placa do Veículo")));
        add(AddNode(T::tcTexto, S("#06a"), S("RENAVAM"), 9, 11, 0, r.RENAVAM, S("RENAVAM")));
        add(AddNode(T::tcInteiro, S("#07"), S("tara"), 1, 6, 1, r.tara, S("Tara em KG")));
        // The weight capacity passes 1 here, while GerarVeicTracao passes 0 for the same tag. Keep
        // that difference if the two lists are ever merged.
        add(AddNode(T::tcInteiro, S("#08"), S("capKG"), 1, 6, 1, r.capKG, S("Capacidade em KG")));
        add(AddNode(T::tcInteiro, S("#09"), S("capM3"), 1, 6, 0, r.capM3, S("Capacidade em m3")));
        add(GerarProp(r.prop));
        add(AddNode(T::tcTexto, S("#22"), S("tpCar"), 2, 2, 1, TipoCarroceriaToStr(r.tpCar),
            S("Tipo de Carroceria")));
        add(AddNode(T::tcTexto, S("#23"), S("UF"), 2, 2, 0, r.UF, dUFIBGE));
        if (!r.UF.isEmpty() && !UFValida(r.UF)) AdicionarAlerta(S("#23"), S("UF"), ERR_MSG_INVALIDO, dSiglaUF);
        // The list takes over the node here, and the add lambda ends with this iteration, so it
        // cannot be used on a node that has already been handed over.
        lista.push_back(std::move(no));
    }
    return lista;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarProp(const Tprop& prop)
{
    // Document, RNTRC and name decide whether there is an owner. An IE or UF on its own does not
    // open the group, and the null return tells the vehicle methods so. Once open, the remaining
    // fields are written even if some of them are empty.
    if (prop.CNPJCPF.isEmpty() && prop.RNTRC.isEmpty() && prop.xNome.isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("prop"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    add(AddNodeCNPJCPF(S("#11"), S("#12"), prop.CNPJCPF, true, true));
    add(AddNode(T::tcTexto, S("#13"), S("RNTRC"), 8, 8, 1, SomenteDigitos(prop.RNTRC), dRNTRC));
    add(AddNode(T::tcTexto, S("#14"), S("xNome"), 2, 60, 1, prop.xNome, dNome));
    // The state registration has three forms. A blank one is still passed to AddNode, with a
    // minimum size of 0; the word ISENTO goes out as it is, since it is not a number; anything
    // else is reduced by SomenteDigitos. Trimming first makes " ISENTO " match as well.
    const QString ie = prop.IE.trimmed();
    if (ie.isEmpty())
        add(AddNode(T::tcTexto, S("#15"), S("IE"), 0, 14, 1, QString()));
    else if (ie == QLatin1String("ISENTO"))
        add(AddNode(T::tcTexto, S("#15"), S("IE"), 0, 14, 1, ie, dIE));
    else
        add(AddNode(T::tcTexto, S("#15"), S("IE"), 2, 14, 1, SomenteDigitos(ie), dIE));
    // Validation depends on an option and on the UF, because the format of an IE differs from
    // state to state. It receives the trimmed text, not the reduced one written above, and a
    // failure just adds an alert.
    if (!ie.isEmpty() && Opcoes().ValidarInscricaoEstadual && !IEValida(ie, prop.UF))
        AdicionarAlerta(S("#15"), S("IE"), ERR_MSG_INVALIDO, dIE);
    add(AddNode(T::tcTexto, S("#16"), S("UF"), 2, 2, 1, prop.UF, dUFIBGE));
    // Unlike the vehicle UF, this one is tested without a check for empty, as the field is
    // mandatory once an owner exists.
    if (!UFValida(prop.UF)) AdicionarAlerta(S("#16"), S("UF"), ERR_MSG_INVALIDO, dSiglaUF);
    add(AddNode(T::tcTexto, S("#17"), S("tpProp"), 1, 1, 1, tpPropToStr(prop.tpProp), S("Tipo de Proprietário")));
    return no;
}

// ---------------------------------------------------------------------------
// Aéreo, aquaviário, ferroviário

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarAereo()
{
    // The air group is a flat list of fields with no layout differences. The air modal also
    // affects GerarInfDoc, where it allows the partial delivery group under each CT-e.
    const Taereo& a = MDFe.aereo;
    No no = CreateElement(QStringLiteral("aereo"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };
    add(AddNode(T::tcTexto, S("#02"), S("nac"), 1, 4, 1, a.nac, S("Marca da Nacionalidade da Aeronave")));
    add(AddNode(T::tcTexto, S("#03"), S("matr"), 1, 6, 1, a.matr, S("Marca da Matricula da Aeronave")));
    add(AddNode(T::tcTexto, S("#04"), S("nVoo"), 5, 9, 1, a.nVoo, S("Número do Vôo")));
    add(AddNode(T::tcTexto, S("#05"), S("cAerEmb"), 3, 4, 1, a.cAerEmb, S("Aeródromo de Embarque")));
    add(AddNode(T::tcTexto, S("#06"), S("cAerDes"), 3, 4, 1, a.cAerDes, S("Aeródromo de Destino")));
    add(AddNode(T::tcData, S("#07"), S("dVoo"), 10, 10, 0, a.dVoo, S("Data do Vôo")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarAquav()
{
    // Writes the vessel and voyage fields first, then the repeated groups: loading terminals,
    // unloading terminals, convoy vessels and empty units. The layout changes single fields along
    // the way, so the guards are spread out instead of splitting the method in two.
    const Taquav& a = MDFe.aquav;
    No no = CreateElement(QStringLiteral("aquav"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    // The two layouts identify the vessel's side differently: the earlier one by the CNPJ of the
    // shipping agency, Leiaute300 by the irin. Exactly one of the two is written, and it comes
    // first.
    if (!Leiaute300())
        add(AddNode(T::tcTexto, S("#02"), S("CNPJAgeNav"), 14, 14, 1, a.CNPJAgeNav, S("CNPJ da Agência de Navegação")));
    if (Leiaute300())
        add(AddNode(T::tcTexto, S("#03"), S("irin"), 1, 10, 1, a.irin, S("Irin do navio sempre deverá ser informado")));
    add(AddNode(T::tcTexto, S("#04"), S("tpEmb"), 2, 2, 1, a.tpEmb, S("Tipo de Embarcação")));
    add(AddNode(T::tcTexto, S("#05"), S("cEmbar"), 1, 10, 1, a.cEmbar, S("Código da Embarcação")));
    add(AddNode(T::tcTexto, S("#06"), S("xEmbar"), 1, 60, 1, a.xEmbar, S("Nome da Embarcação")));
    add(AddNode(T::tcTexto, S("#07"), S("nViag"), 1, 10, 1, a.nViagem, S("Número da Viagem")));
    add(AddNode(T::tcTexto, S("#08"), S("cPrtEmb"), 1, 5, 1, a.cPrtEmb, S("Código do Porto de Embarque")));
    add(AddNode(T::tcTexto, S("#09"), S("cPrtDest"), 1, 5, 1, a.cPrtDest, S("Código do Porto de Destino")));
    // Transshipment port and navigation type were not part of the earlier layout, so values filled
    // in for them are left out there.
    if (Leiaute300()) {
        add(AddNode(T::tcTexto, S("#10"), S("prtTrans"), 1, 60, 0, a.prtTrans, S("Porto de Transbordo")));
        add(AddNode(T::tcTexto, S("#11"), S("tpNav"), 1, 1, 0, TipoNavegacaoToStr(a.tpNav), S("Tipo de Navegação")));
    }

    for (const auto& t : a.infTermCarreg) {
        TDoxXmlNode* e = n->AddChild(S("infTermCarreg"));
        e->AppendChild(AddNode(T::tcTexto, S("#13"), S("cTermCarreg"), 1, 8, 1, t.cTermCarreg,
            S("Código do Terminal de Carregamento")));
        e->AppendChild(AddNode(T::tcTexto, S("#14"), S("xTermCarreg"), 1, 60, 1, t.xTermCarreg,
            S("Nome do Terminal de Carregamento")));
    }
    // Terminals are limited to 5 on each side, counted separately: five for loading plus five for
    // unloading raise no alert.
    if (a.infTermCarreg.Count() > 5) AlertaOcorrencias(S("#12"), S("infTermCarreg"), 5);

    for (const auto& t : a.infTermDescarreg) {
        TDoxXmlNode* e = n->AddChild(S("infTermDescarreg"));
        e->AppendChild(AddNode(T::tcTexto, S("#16"), S("cTermDescarreg"), 1, 8, 1, t.cTermDescarreg,
            S("Código do Terminal de Descarregamento")));
        e->AppendChild(AddNode(T::tcTexto, S("#17"), S("xTermDescarreg"), 1, 60, 1, t.xTermDescarreg,
            S("Nome do Terminal de Descarregamento")));
    }
    if (a.infTermDescarreg.Count() > 5) AlertaOcorrencias(S("#15"), S("infTermDescarreg"), 5);

    for (const auto& c : a.infEmbComb) {
        TDoxXmlNode* e = n->AddChild(S("infEmbComb"));
        e->AppendChild(AddNode(T::tcTexto, S("#18"), S("cEmbComb"), 1, 10, 1, c.cEmbComb,
            S("Código da Embarcação do comboio")));
        // The convoy entry exists in both layouts, but the barge name belongs to Leiaute300, so
        // the guard covers one field and not the loop.
        if (Leiaute300())
            e->AppendChild(AddNode(T::tcTexto, S("#19"), S("xBalsa"), 1, 60, 1, c.xBalsa, S("Identificador da Balsa")));
    }
    if (a.infEmbComb.Count() > 30) AlertaOcorrencias(S("#18"), S("infEmbComb"), 30);

    for (const auto& u : a.infUnidCargaVazia) {
        TDoxXmlNode* e = n->AddChild(S("infUnidCargaVazia"));
        e->AppendChild(AddNode(T::tcTexto, S("#21"), S("idUnidCargaVazia"), 1, 20, 1, u.idUnidCargaVazia,
            S("Identificação da Unidade de Carga")));
        e->AppendChild(AddNode(T::tcTexto, S("#22"), S("tpUnidCargaVazia"), 1, 1, 1,
            UnidCargaToStr(u.tpUnidCargaVazia), S("Tipo de Unidade de Carga")));
    }
    if (a.infUnidCargaVazia.Count() > 990) AlertaOcorrencias(S("#20"), S("infUnidCargaVazia"), 990);

    // Empty transport units are a group of the newer layout, so both the loop and its limit are
    // skipped otherwise. Empty cargo units, just above, go out in both layouts.
    if (Leiaute300()) {
        for (const auto& u : a.infUnidTranspVazia) {
            TDoxXmlNode* e = n->AddChild(S("infUnidTranspVazia"));
            e->AppendChild(AddNode(T::tcTexto, S("#24"), S("idUnidTranspVazia"), 1, 20, 1, u.idUnidTranspVazia,
                S("Identificação da Unidade de Transporte")));
            e->AppendChild(AddNode(T::tcTexto, S("#25"), S("tpUnidTranspVazia"), 1, 1, 1,
                UnidTranspToStr(u.tpUnidTranspVazia), S("Tipo de Unidade de Transporte")));
        }
        if (a.infUnidTranspVazia.Count() > 990) AlertaOcorrencias(S("#23"), S("infUnidTranspVazia"), 990);
    }
    add(AddNode(T::tcTexto, S("#11"), S("MMSI"), 1, 9, 0, a.MMSI, S("Maritime Mobile Service Identify")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TMDFeXmlWriter::GerarFerrov()
{
    // The rail group has two levels: one trem with the train data, followed by a vag per wagon as
    // its sibling, both directly under ferrov.
    const Tferrov& f = MDFe.ferrov;
    No no = CreateElement(QStringLiteral("ferrov"));
    TDoxXmlNode* trem = no->AddChild(S("trem"));
    // Here add writes to trem and not to the root element as in the other methods. Fields meant
    // for ferrov or for a wagon must not go through it.
    auto add = [trem](No e) { trem->AppendChild(std::move(e)); };
    const QString dTrem = S("Data e Hora de liberação do Trem na origem");

    add(AddNode(T::tcTexto, S("#03"), S("xPref"), 14, 14, 1, f.xPref, S("Prefixo do Trem")));
    // Leiaute300 wants the time zone in the value, so the text is formatted beforehand: 19
    // characters of date and time plus 6 for an offset such as -03:00 make 25. The earlier layout
    // passes the date itself and has the 19 characters without offset.
    if (Leiaute300())
        add(AddNode(T::tcTexto, S("#04"), S("dhTrem"), 25, 25, 0, DataHoraComFuso(f.dhTrem), dTrem));
    else
        add(AddNode(T::tcDataHora, S("#04"), S("dhTrem"), 19, 19, 0, f.dhTrem, dTrem));
    add(AddNode(T::tcTexto, S("#05"), S("xOri"), 1, 3, 1, f.xOri, S("Origem do Trem")));
    add(AddNode(T::tcTexto, S("#06"), S("xDest"), 1, 3, 1, f.xDest, S("Destino do Trem")));
    add(AddNode(T::tcInteiro, S("#07"), S("qVag"), 1, 3, 1, f.qVag, S("Quantidade de vagões carregados")));

    const QString dAst = S("****");
    for (const auto& v : f.vag) {
        TDoxXmlNode* e = no->AddChild(S("vag"));
        // The wagon loop uses a different version test from the rest of this method. Treat
        // Versao300OuMais and Leiaute300 as separate conditions, and do not swap one for the other
        // without comparing them.
        if (Versao300OuMais()) {
            e->AppendChild(AddNode(T::tcDecimal3, S("#09"), S("pesoBC"), 1, 7, 1, V(v.pesoBC), dAst));
            e->AppendChild(AddNode(T::tcDecimal3, S("#10"), S("pesoR"), 1, 7, 1, V(v.pesoR), dAst));
            e->AppendChild(AddNode(T::tcTexto, S("#11"), S("tpVag"), 1, 3, 0, v.tpVag, dAst));
        }
        e->AppendChild(AddNode(T::tcTexto, S("#12"), S("serie"), 3, 3, 1, v.serie, S("Número de série")));
        e->AppendChild(AddNode(T::tcInteiro, S("#13"), S("nVag"), 1, 8, 1, v.nVag,
            S("Número de Identificação do vagão")));
        e->AppendChild(AddNode(T::tcInteiro, S("#14"), S("nSeq"), 1, 3, 0, v.nSeq,
            S("Sequência do vagão na composição")));
        e->AppendChild(AddNode(T::tcDecimal3, S("#15"), S("TU"), 1, 7, 1, V(v.TU), S("Tonelada Útil")));
    }
    // The limit counts the wagons listed here and has no link to qVag, which is copied from the
    // model; the two numbers are not compared.
    if (f.vag.Count() > 990) AlertaOcorrencias(S("#08"), S("vag"), 990);
    return no;
}

} // namespace mdfe
