// Escritor da NF-e: grupos de detalhe do produto: importação, exportação, rastreabilidade, veículos, medicamentos, armas e combustíveis.
#include "fiscal/nfe/pcnNFeW.h"
#include "fiscal/nfe/pcnNFeWApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"

namespace {

using namespace nfe_escrita;

// Label handed to the occurrence alerts of DI, adi, detExport, rastro, med and arma. It is alert
// text only and never becomes part of a tag in the XML.
const QString dNumeroItem = QStringLiteral("Numero do item");
// Shared by the two nDraw fields, I29a under adi and I51 under detExport. Each passes it both to
// AddNode and to its own alert, so field and alert always describe the drawback number with the
// same words.
const QString dDrawback = QStringLiteral("Número do Drawback");
// Used for L120 in both places where it can appear: directly under comb, and inside ICMSCons in
// the old layout.
const QString dUFCons = QStringLiteral("Sigla da UF de consumo");

// Produto do GLP, o único com as parcelas de GLP e gás natural.
constexpr int kProdutoANPGLP = 210203001;

} // namespace

// ---------------------------------------------------------------------------
// Importação

TListaElementos TNFeXmlWriter::GerarDetProdDI(int indice)
{
    // Builds one DI node per import declaration of the item, in collection order, with its adi
    // nodes nested as the last children. An item without declarations gives an empty list. The
    // order of the add calls is the order of the tags in the XML, and the NF-e schema fixes that
    // sequence, so a new field has to go in at its layout position and not at the end.
    TListaElementos lista;
    const TDICollection& dis = NFe.Det.Items(indice).Prod.DI;
    const bool v300 = VersaoMinima(300);
    // The loop goes by index because k is also needed further down, where GerarDetProdDIadi uses
    // it to find this same declaration again.
    for (int k = 0; k < dis.Count(); ++k) {
        const TDICollectionItem& di = dis.Items(k);
        No no = CreateElement(QStringLiteral("DI"));
        // The lambda holds no by reference, so it may be used only until the node is moved into
        // the list at the end of the pass. Each pass creates a fresh node and a fresh lambda.
        auto add = [&](No x) { no->AppendChild(std::move(x)); };
        add(AddNode(T::tcTexto, QStringLiteral("I19"), QStringLiteral("nDI"), 1, 15, 1, di.nDI,
                    QStringLiteral("Numero do Documento de Importação DI/DSI/DA")));
        add(AddNode(T::tcData, QStringLiteral("I20"), QStringLiteral("dDI"), 10, 10, 1, di.dDI,
                    QStringLiteral("Data de registro da DI/DSI/DA")));
        add(AddNode(T::tcTexto, QStringLiteral("I21"), QStringLiteral("xLocDesemb"), 1, 60, 1, di.xLocDesemb,
                    QStringLiteral("Local de Desembaraço")));
        // Kept in a variable because the same text describes the field and the alert.
        const QString dUFDesemb = QStringLiteral("Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
        add(AddNode(T::tcTexto, QStringLiteral("I22"), QStringLiteral("UFDesemb"), 2, 2, 1, di.UFDesemb, dUFDesemb));
        // The node has already been appended when the check runs, so an invalid UF still goes into
        // the XML and the alert is what reports it. UFDesemb is a required field, hence no test
        // for empty here, unlike UFTerceiro.
        if (!UFValida(di.UFDesemb))
            AdicionarAlerta(QStringLiteral("I22"), QStringLiteral("UFDesemb"), ERR_MSG_INVALIDO, dUFDesemb);
        add(AddNode(T::tcData, QStringLiteral("I23"), QStringLiteral("dDesemb"), 10, 10, 1, di.dDesemb,
                    QStringLiteral("Data do Desembaraço Aduaneiro")));
        // Transport route, AFRMM, form of import and the third party's data exist only from layout
        // 3.00 on. They must stay between dDesemb and cExportador, which is why the version test
        // sits in the middle of the sequence.
        if (v300) {
            add(AddNode(T::tcTexto, QStringLiteral("I23a"), QStringLiteral("tpViaTransp"), 2, 2, 1,
                        tpViaTranspToStr(di.tpViaTransp), QStringLiteral("Via de Transporte Internacional")));
            // Transporte marítimo: o AFRMM é obrigatório, mesmo zero.
            add(AddNode(T::tcDecimal2, QStringLiteral("I23b"), QStringLiteral("vAFRMM"), 0, 15,
                        di.tpViaTransp == TtpViaTransp::tpViaTransp1 ? 1 : 0, V(di.vAFRMM),
                        QStringLiteral("Valor da AFRMM")));
            add(AddNode(T::tcTexto, QStringLiteral("I23c"), QStringLiteral("tpIntermedio"), 1, 1, 1,
                        tpIntermedioToStr(di.tpIntermedio), QStringLiteral("Forma de Importação")));
            add(AddNodeCNPJCPF(QStringLiteral("I23d"), QStringLiteral("I23d1"), di.CNPJ, false, true));
            const QString dUFTerceiro = QStringLiteral("Sigla da UF");
            add(AddNode(T::tcTexto, QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), 2, 2, 0, di.UFTerceiro,
                        dUFTerceiro));
            // The third party's UF is optional, so empty is accepted silently and only a filled
            // value is checked.
            if (!di.UFTerceiro.isEmpty() && !UFValida(di.UFTerceiro))
                AdicionarAlerta(QStringLiteral("I23e"), QStringLiteral("UFTerceiro"), ERR_MSG_INVALIDO, dUFTerceiro);
        }
        add(AddNode(T::tcTexto, QStringLiteral("I24"), QStringLiteral("cExportador"), 1, 60, 1, di.cExportador,
                    QStringLiteral("Código do exportador")));
        // The additions close the DI group, after cExportador. The loop takes each node by
        // reference and moves it out of the returned list, which lives until the loop ends, so
        // ownership passes to the DI node without copying.
        for (No& adi : GerarDetProdDIadi(indice, k)) add(std::move(adi));
        lista.push_back(std::move(no));
    }
    // The limit is tested once per item, after everything has been written. With 100 declarations
    // nothing happens; with 101 all 101 stay in the XML and one alert is added. The other
    // collections here follow the same pattern with their own limits.
    if (dis.Count() > 100) AdicionarAlertaOcorrencias(QStringLiteral("I18"), QStringLiteral("DI"), dNumeroItem, 100);
    return lista;
}

TListaElementos TNFeXmlWriter::GerarDetProdDIadi(int indice, int indiceDI)
{
    // Takes two indexes, the item and the declaration within it, and both must be valid because
    // they are used without a range test. GerarDetProdDI calls it with its own loop counter.
    TListaElementos lista;
    const TAdiCollection& adis = NFe.Det.Items(indice).Prod.DI.Items(indiceDI).adi;
    for (const TAdiCollectionItem& a : adis) {
        No no = CreateElement(QStringLiteral("adi"));
        auto add = [&](No x) { no->AppendChild(std::move(x)); };
        // The addition number is optional while the sequence number right after it is required:
        // the sixth argument is 0 here and 1 there.
        add(AddNode(T::tcInteiro, QStringLiteral("I26"), QStringLiteral("nAdicao"), 1, 3, 0, a.nAdicao,
                    QStringLiteral("Numero da Adição")));
        add(AddNode(T::tcInteiro, QStringLiteral("I27"), QStringLiteral("nSeqAdic"), 1, 3, 1, a.nSeqAdic,
                    QStringLiteral("Numero seqüencial do item dentro da adição")));
        add(AddNode(T::tcTexto, QStringLiteral("I28"), QStringLiteral("cFabricante"), 1, 60, 1, a.cFabricante,
                    QStringLiteral("Fabricante")));
        add(AddNode(T::tcDecimal2, QStringLiteral("I29"), QStringLiteral("vDescDI"), 0, 15, 0, V(a.vDescDI),
                    QStringLiteral("Valor do desconto do item da DI – adição")));
        add(AddNode(T::tcTexto, QStringLiteral("I29a"), QStringLiteral("nDraw"), 9, 20, 0, a.nDraw, dDrawback));
        // Drawback is optional, so a value made up only of spaces counts as not filled and raises
        // no alert. Any other content must pass NumeroDrawbackValido.
        if (!a.nDraw.trimmed().isEmpty() && !NumeroDrawbackValido(a.nDraw))
            AdicionarAlerta(QStringLiteral("I29a"), QStringLiteral("nDraw"), ERR_MSG_INVALIDO, dDrawback);
        lista.push_back(std::move(no));
    }
    // The count is per declaration, not per item: two declarations with 600 additions each stay
    // under the limit, while a single one with 1000 raises the alert.
    if (adis.Count() > 999) AdicionarAlertaOcorrencias(QStringLiteral("I25"), QStringLiteral("adi"), dNumeroItem, 999);
    return lista;
}

// ---------------------------------------------------------------------------
// Exportação e rastreabilidade

TListaElementos TNFeXmlWriter::GerarDetProddetExport(int indice)
{
    // Builds one detExport node per export record. The node is created even when the record has no
    // drawback number and no indirect export data; what varies is whether exportInd is nested
    // inside it.
    TListaElementos lista;
    const TdetExportCollection& exps = NFe.Det.Items(indice).Prod.detExport;
    for (const TdetExportCollectionItem& e : exps) {
        No no = CreateElement(QStringLiteral("detExport"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("I51"), QStringLiteral("nDraw"), 9, 20, 0, e.nDraw,
                                dDrawback));
        if (!e.nDraw.trimmed().isEmpty() && !NumeroDrawbackValido(e.nDraw))
            AdicionarAlerta(QStringLiteral("I51"), QStringLiteral("nDraw"), ERR_MSG_INVALIDO, dDrawback);
        // Either the export registration or the referenced key opens the indirect export group.
        // The quantity alone does not: with nRE and chNFe empty and qExport at 10, the group is
        // left out and the 10 is not written.
        if (!e.nRE.isEmpty() || !e.chNFe.isEmpty()) {
            // AppendChild hands the new node over to no and gives back a plain pointer to it. That
            // pointer owns nothing and is used only within this block, while no still holds the
            // group.
            TDoxXmlNode* ind = no->AppendChild(CreateElement(QStringLiteral("exportInd")));
            const QString dRE = QStringLiteral("Número do Registro de Exportação");
            ind->AppendChild(AddNode(T::tcTexto, QStringLiteral("I53"), QStringLiteral("nRE"), 0, 12, 1, e.nRE, dRE));
            // Inside the group nRE and chNFe are both required, so each one is checked without a
            // test for empty, even when only the other one opened the group.
            if (!NumeroREValido(e.nRE))
                AdicionarAlerta(QStringLiteral("I53"), QStringLiteral("nRE"), ERR_MSG_INVALIDO, dRE);
            const QString dChave = QStringLiteral("Chave de acesso das NF-e referenciadas");
            // The field takes exactly 44 characters, so the key is written without its prefix. The
            // check that follows receives the key as it was stored, before the prefix is removed.
            ind->AppendChild(AddNode(T::tcTexto, QStringLiteral("I54"), QStringLiteral("chNFe"), 44, 44, 1,
                                     RetirarPrefixoChave(e.chNFe), dChave));
            if (!ChaveAcessoValida(e.chNFe))
                AdicionarAlerta(QStringLiteral("I54"), QStringLiteral("chNFe"), ERR_MSG_INVALIDO, dChave);
            ind->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("I55"), QStringLiteral("qExport"), 0, 15, 1,
                                     V(e.qExport), QStringLiteral("Qtde Exportada")));
        }
        lista.push_back(std::move(no));
    }
    if (exps.Count() > 500)
        AdicionarAlertaOcorrencias(QStringLiteral("I50"), QStringLiteral("detExport"), dNumeroItem, 500);
    return lista;
}

TListaElementos TNFeXmlWriter::GerarDetProdRastro(int indice)
{
    // Builds one rastro node per batch of the item. Batch number, quantity, manufacture date and
    // expiry date are required; only the aggregation code may be missing. From layout 4.00 on this
    // is where batch data is written, since GerarDetProdMed stops writing it there.
    TListaElementos lista;
    const TRastroCollection& rastros = NFe.Det.Items(indice).Prod.rastro;
    for (const TRastroCollectionItem& r : rastros) {
        No no = CreateElement(QStringLiteral("rastro"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("I81"), QStringLiteral("nLote"), 1, 20, 1, r.nLote,
                                QStringLiteral("Número do Lote do medicamento")));
        no->AppendChild(AddNode(T::tcDecimal3, QStringLiteral("I82"), QStringLiteral("qLote"), 0, 11, 1, V(r.qLote),
                                QStringLiteral("Quantidade de produto no Lote do medicamento")));
        no->AppendChild(AddNode(T::tcData, QStringLiteral("I83"), QStringLiteral("dFab"), 10, 10, 1, r.dFab,
                                QStringLiteral("Data de fabricação")));
        no->AppendChild(AddNode(T::tcData, QStringLiteral("I84"), QStringLiteral("dVal"), 10, 10, 1, r.dVal,
                                QStringLiteral("Data de validade")));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("I85"), QStringLiteral("cAgreg"), 1, 20, 0, r.cAgreg,
                                QStringLiteral("Código de Agregação")));
        lista.push_back(std::move(no));
    }
    if (rastros.Count() > 500)
        AdicionarAlertaOcorrencias(QStringLiteral("I80"), QStringLiteral("rastro"), dNumeroItem, 500);
    return lista;
}

// ---------------------------------------------------------------------------
// Veículos, medicamentos e armas

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdVeicProd(int indice)
{
    // Unlike the list writers, this one produces at most one group per item.
    const TveicProd& v = NFe.Det.Items(indice).Prod.veicProd;
    // The chassis decides whether the item is a vehicle. If it is blank the whole group is
    // dropped, even when other vehicle fields are filled, and the caller receives a null pointer.
    if (EmBranco(v.chassi)) return nullptr;
    const bool v200 = VersaoMinima(200);
    No no = CreateElement(QStringLiteral("veicProd"));
    // Each field of this group is written as required, because both lambdas fix the occurrence at
    // 1. The descriptions carry accents and come in as narrow literals, so they are decoded as
    // UTF-8.
    auto texto = [&](const char* id, const char* tag, int min, int max, const QString& valor, const char* desc) {
        no->AppendChild(AddNode(T::tcTexto, Fixo(id), Fixo(tag), min, max, 1, valor,
                                QString::fromUtf8(desc)));
    };
    // Separate from texto because the value goes to AddNode as an int, together with the integer
    // field type.
    auto inteiro = [&](const char* id, const char* tag, int min, int max, int valor, const char* desc) {
        no->AppendChild(AddNode(T::tcInteiro, Fixo(id), Fixo(tag), min, max, 1, valor,
                                QString::fromUtf8(desc)));
    };
    // From here on the sequence of calls is the sequence of tags in veicProd. Identifiers rise
    // from J02 to J26, which makes a misplaced field easy to spot.
    texto("J02", "tpOp", 1, 1, tpOPToStr(v.tpOp), "Tipo da operação");
    texto("J03", "chassi", 17, 17, v.chassi, "Número do chassi");
    texto("J04", "cCor", 1, 4, v.cCor, "Cor do Veículo");
    texto("J05", "xCor", 1, 40, v.xCor, "Descrição da Cor");
    texto("J06", "pot", 1, 4, v.pot, "Potência Motor");
    // The same field under two names: CM3 in layouts before 2.00 and cilin from 2.00 on.
    // Identifier, size and source value do not change. CMKG and CMT below work the same way.
    texto("J07", v200 ? "cilin" : "CM3", 4, 4, v.cilin, "Cilindradas");
    texto("J08", "pesoL", 0, 9, v.pesoL, "Peso Líquido (em toneladas)");
    texto("J09", "pesoB", 0, 9, v.pesoB, "Peso Bruto (em toneladas)");
    texto("J10", "nSerie", 0, 9, v.nSerie, "Número de série");
    texto("J11", "tpComb", 1, 2, v.tpComb, "Tipo de combustível");
    texto("J12", "nMotor", 0, 21, v.nMotor, "Número de Motor");
    texto("J13", v200 ? "CMT" : "CMKG", 9, 9, v.CMT, "Capacidade Máxima de Tração");
    texto("J14", "dist", 0, 4, v.dist, "Distância entre os eixos");
    inteiro("J16", "anoMod", 0, 4, v.anoMod, "Ano do Modelo de Fabricação");
    inteiro("J17", "anoFab", 0, 4, v.anoFab, "Ano de Fabricação");
    texto("J18", "tpPint", 0, 1, v.tpPint, "Tipo de Pintura");
    inteiro("J19", "tpVeic", 0, 2, v.tpVeic, "Tipo de Veículo");
    inteiro("J20", "espVeic", 0, 1, v.espVeic, "Espécie de veículo");
    texto("J21", "VIN", 0, 1, v.VIN, "Condição do VIN");
    texto("J22", "condVeic", 0, 1, condVeicToStr(v.condVeic), "Condições do Veículo");
    texto("J23", "cMod", 0, 6, v.cMod, "Modelo do Veículo");
    // DENATRAN colour, capacity and restriction came in with layout 2.00 and close the group; for
    // earlier layouts it ends at cMod.
    if (v200) {
        texto("J24", "cCorDENATRAN", 0, 2, v.cCorDENATRAN, "Código da Cor DENATRAN");
        inteiro("J25", "lota", 1, 3, v.lota, "Indicador de lotação");
        inteiro("J26", "tpRest", 1, 1, v.tpRest, "Restrição");
    }
    return no;
}

TListaElementos TNFeXmlWriter::GerarDetProdMed(int indice)
{
    // Builds one med node per medicine, with contents that depend on the layout. Only vPMC is
    // common to all versions, and it comes last in both cases.
    TListaElementos lista;
    const TMedCollection& meds = NFe.Det.Items(indice).Prod.med;
    const bool v400 = VersaoMinima(400);
    for (const TMedCollectionItem& m : meds) {
        No no = CreateElement(QStringLiteral("med"));
        auto add = [&](No x) { no->AppendChild(std::move(x)); };
        // From 4.00 on the medicine is identified by its ANVISA code, and the batch fields of this
        // collection are not written. In that layout batches must be filled in the item's rastro
        // collection, which has the same four fields under I81 to I84.
        if (v400) {
            const QString dANVISA = QStringLiteral("Código de Produto da ANVISA");
            add(AddNode(T::tcTexto, QStringLiteral("K01a"), QStringLiteral("cProdANVISA"), 6, 13, 1, m.cProdANVISA,
                        dANVISA));
            add(AddNode(T::tcTexto, QStringLiteral("K01b"), QStringLiteral("xMotivoIsencao"), 1, 255, 0,
                        m.xMotivoIsencao, dANVISA));
        } else {
            add(AddNode(T::tcTexto, QStringLiteral("K02"), QStringLiteral("nLote"), 1, 20, 1, m.nLote,
                        QStringLiteral("Número do Lote do medicamento")));
            add(AddNode(T::tcDecimal3, QStringLiteral("K03"), QStringLiteral("qLote"), 0, 11, 1, V(m.qLote),
                        QStringLiteral("Quantidade de produto no Lote do medicamento")));
            add(AddNode(T::tcData, QStringLiteral("K04"), QStringLiteral("dFab"), 10, 10, 1, m.dFab,
                        QStringLiteral("Data de fabricação")));
            add(AddNode(T::tcData, QStringLiteral("K05"), QStringLiteral("dVal"), 10, 10, 1, m.dVal,
                        QStringLiteral("Data de validade")));
        }
        add(AddNode(T::tcDecimal2, QStringLiteral("K06"), QStringLiteral("vPMC"), 0, 15, 1, V(m.vPMC),
                    QStringLiteral("Preço Máximo ao Consumidor")));
        lista.push_back(std::move(no));
    }
    // Layout 4.00 accepts a single med per item and earlier ones up to 500. Two medicines in a
    // 4.00 document are both written and raise the alert with limit 1; in 3.10 the same two pass
    // without an alert.
    const int limite = v400 ? 1 : 500;
    if (meds.Count() > limite)
        AdicionarAlertaOcorrencias(QStringLiteral("K01"), QStringLiteral("med"), dNumeroItem, limite);
    return lista;
}

TListaElementos TNFeXmlWriter::GerarDetProdArma(int indice)
{
    // Builds one arma node per weapon, with its four fields all required. Two weapons of the same
    // model therefore need two entries, each with its own serial and barrel numbers.
    TListaElementos lista;
    const TArmaCollection& armas = NFe.Det.Items(indice).Prod.arma;
    for (const TArmaCollectionItem& a : armas) {
        No no = CreateElement(QStringLiteral("arma"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("L02"), QStringLiteral("tpArma"), 1, 1, 1,
                                tpArmaToStr(a.tpArma), QStringLiteral("Indicador do tipo de arma de fogo")));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("L03"), QStringLiteral("nSerie"), 1, 15, 1, a.nSerie,
                                QStringLiteral("Número de série")));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("L04"), QStringLiteral("nCano"), 1, 15, 1, a.nCano,
                                QStringLiteral("Numero de série do cano")));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("L05"), QStringLiteral("descr"), 1, 256, 1, a.descr,
                                QStringLiteral("Descrição completa")));
        lista.push_back(std::move(no));
    }
    if (armas.Count() > 500)
        AdicionarAlertaOcorrencias(QStringLiteral("L01"), QStringLiteral("arma"), dNumeroItem, 500);
    return lista;
}

// ---------------------------------------------------------------------------
// Combustíveis

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdComb(int indice)
{
    // Builds the single comb group of the item. The fields common to all layouts come first, and
    // then the method splits in two: old layouts with ICMS amounts end in the ICMS subgroups and
    // return early, while the rest go on with the consumption UF, CIDE, nozzle readings, biodiesel
    // and origin.
    const TComb& c = NFe.Det.Items(indice).Prod.comb;
    // The ANP code decides whether the item is a fuel. Zero or a negative code drops the whole
    // group, whatever the other fuel fields hold.
    if (c.cProdANP <= 0) return nullptr;
    // Kept as a number because two different limits are tested against it further on, 400 and 200.
    const int versao = VersaoCentesimos();
    No no = CreateElement(QStringLiteral("comb"));
    auto add = [&](No x) { no->AppendChild(std::move(x)); };
    add(AddNode(T::tcInteiro, QStringLiteral("L102"), QStringLiteral("cProdANP"), 9, 9, 1, c.cProdANP,
                QStringLiteral("Código do produto ANP")));
    // The natural gas percentage belongs to layouts before 4.00. From 4.00 on the ANP description
    // takes its place and, for GLP alone, the share is split into petroleum, national gas and
    // imported gas.
    if (versao < 400) {
        add(AddNode(T::tcDecimal4, QStringLiteral("L102a"), QStringLiteral("pMixGN"), 0, 6, 0, V(c.pMixGN),
                    QStringLiteral("Percentual de Gás Natural")));
    } else {
        add(AddNode(T::tcTexto, QStringLiteral("LA03"), QStringLiteral("descANP"), 2, 95, 1, c.descANP,
                    QStringLiteral("Descrição do produto conforme ANP")));
        if (c.cProdANP == kProdutoANPGLP) {
            // 100% sai com duas casas (o campo tem 3 inteiros e no máximo
            // 7 posições); os outros valores com quatro.
            auto parcela = [&](const char* id, const char* tag, const Currency& valor, const char* desc) {
                // With four decimals 100 would become 100.0000, which is 8 characters and exceeds
                // the maximum of 7, whereas 100.00 takes 6. The largest value below it, 99.9999,
                // takes exactly 7 and keeps its four decimals.
                const bool cem = valor == Currency(100);
                add(AddNode(cem ? T::tcDecimal2 : T::tcDecimal4, Fixo(id), Fixo(tag), 1, 7,
                            cem ? 0 : 1, V(valor), QString::fromUtf8(desc)));
            };
            // The three shares are written side by side for the same product and each picks its
            // own format. With pGLP at 60, pGNn at 40 and pGNi at 0, all three go out with four
            // decimals; with pGLP at 100, only that one changes to two.
            parcela("LA03a", "pGLP", c.pGLP, "Percentual do GLP derivado do petróleo no produto GLP");
            parcela("LA03b", "pGNn", c.pGNn, "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            parcela("LA03c", "pGNi", c.pGNi, "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
            add(AddNode(T::tcDecimal2, QStringLiteral("LA03d"), QStringLiteral("vPart"), 1, 15, 0, V(c.vPart),
                        QStringLiteral("Valor de partida")));
        }
    }
    // CODIF and qTemp are passed as required, so leaving them out depends on the tests made here
    // and not on the occurrence argument.
    if (!EmBranco(c.CODIF))
        add(AddNode(T::tcDigitos, QStringLiteral("L103"), QStringLiteral("CODIF"), 0, 21, 1, c.CODIF,
                    QStringLiteral("Código de autorização / registro do CODIF")));
    // The comparison is with zero, not a test for positive, so a negative quantity is written too.
    if (c.qTemp != Currency())
        add(AddNode(T::tcDecimal4, QStringLiteral("L104"), QStringLiteral("qTemp"), 1, 16, 1, V(c.qTemp),
                    QStringLiteral("Quantidade de combustível faturada à temperatura ambiente.")));

    // Leiautes antigos: o ICMS do combustível vai nos subgrupos próprios.
    const bool icmsAntigo = Positivo(c.ICMSComb.vBCICMS) || Positivo(c.ICMSComb.vICMS)
        || Positivo(c.ICMSComb.vBCICMSST) || Positivo(c.ICMSComb.vICMSST) || Positivo(c.ICMSInter.vBCICMSSTDest)
        || Positivo(c.ICMSInter.vICMSSTDest) || Positivo(c.ICMSCons.vBCICMSSTCons)
        || Positivo(c.ICMSCons.vICMSSTCons);
    // Both conditions are needed. A layout 1.10 document with vICMS at 12.00 takes this branch and
    // returns here, without the UFCons that sits directly under comb. The same document with all
    // eight amounts at zero follows the newer path below.
    if (versao < 200 && icmsAntigo) {
        // CIDE, ICMSInter and ICMSCons can come back null when they have nothing to write, and the
        // result goes to AppendChild untested, so AppendChild has to accept an empty pointer.
        add(GerarDetProdCombCIDE(indice));
        add(GerarDetProdCombICMSComb(indice));
        add(GerarDetProdCombICMSInter(indice));
        add(GerarDetProdCombICMSCons(indice));
        return no;
    }

    // On this path the consumption UF comes from the fuel itself. In the old layout,
    // GerarDetProdCombICMSCons writes the same tag from the UFcons field of ICMSCons, so the two
    // sources must not be confused.
    add(AddNode(T::tcTexto, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, c.UFCons, dUFCons));
    if (!UFValida(c.UFCons))
        AdicionarAlerta(QStringLiteral("L120"), QStringLiteral("UFcons"), ERR_MSG_INVALIDO, dUFCons);
    // CIDE comes after UFCons here, but opens the sequence in the old layout branch. Moving the
    // call above the branch to avoid the repetition would change the tag order.
    add(GerarDetProdCombCIDE(indice));
    // The writer called here does no test of its own, so this condition is what keeps an empty
    // group out of the XML. Nozzle number zero means there are no meter readings.
    if (c.encerrante.nBico > 0) add(GerarDetProdCombEncerrante(indice));
    add(AddNode(T::tcDecimal4, QStringLiteral("LA17"), QStringLiteral("pBio"), 1, 7, 0, V(c.pBio),
                QStringLiteral("Percentual do índice de mistura do Biodiesel")));
    // The origins close the comb group; with none recorded the list is empty and nothing is added.
    for (No& o : GerarDetProdCombOrigComb(indice)) add(std::move(o));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdCombCIDE(int indice)
{
    const TCIDE& cide = NFe.Det.Items(indice).Prod.comb.CIDE;
    // One positive amount is enough to open the group, and then all three fields are written as
    // required. With qBCProd at 100 and the other two at zero, the group goes out with 100 and two
    // zeros.
    if (!Positivo(cide.qBCProd) && !Positivo(cide.vAliqProd) && !Positivo(cide.vCIDE)) return nullptr;
    No no = CreateElement(QStringLiteral("CIDE"));
    no->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("L106"), QStringLiteral("qBCProd"), 1, 16, 1,
                            V(cide.qBCProd), QStringLiteral("BC da CIDE")));
    no->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("L107"), QStringLiteral("vAliqProd"), 1, 15, 1,
                            V(cide.vAliqProd), QStringLiteral("Valor da alíquota (em reais)")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L108"), QStringLiteral("vCIDE"), 1, 15, 1, V(cide.vCIDE),
                            QStringLiteral("Valor da CIDE")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdCombEncerrante(int indice)
{
    // Must be called only when there is a nozzle number, since it always returns a node. The pump
    // number is the only optional field; the two readings are volumes with three decimals.
    const Tencerrante& e = NFe.Det.Items(indice).Prod.comb.encerrante;
    No no = CreateElement(QStringLiteral("encerrante"));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("LA12"), QStringLiteral("nBico"), 1, 3, 1, e.nBico,
                            QStringLiteral("Número de identificação do bico")));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("LA13"), QStringLiteral("nBomba"), 1, 3, 0, e.nBomba,
                            QStringLiteral("Número de identificação da bomba")));
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("LA14"), QStringLiteral("nTanque"), 1, 3, 1, e.nTanque,
                            QStringLiteral("Número de identificação do tanque")));
    no->AppendChild(AddNode(T::tcDecimal3, QStringLiteral("LA15"), QStringLiteral("vEncIni"), 1, 15, 1, V(e.vEncIni),
                            QStringLiteral("Valor do Encerrante no início do abastecimento")));
    no->AppendChild(AddNode(T::tcDecimal3, QStringLiteral("LA16"), QStringLiteral("vEncFin"), 1, 15, 1, V(e.vEncFin),
                            QStringLiteral("Valor do Encerrante no final do abastecimento")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdCombICMSComb(int indice)
{
    // Always returns a node, unlike the other two ICMS writers. The caller gets here if any of
    // eight amounts across the three groups is positive, so these four may all be zero: with only
    // vICMSSTDest at 5.00, ICMSComb is written with zeros next to ICMSInter.
    const TICMSComb& i = NFe.Det.Items(indice).Prod.comb.ICMSComb;
    No no = CreateElement(QStringLiteral("ICMSComb"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L110"), QStringLiteral("vBCICMS"), 1, 15, 1,
                            V(i.vBCICMS), QStringLiteral("BC do ICMS")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L111"), QStringLiteral("vICMS"), 1, 15, 1, V(i.vICMS),
                            QStringLiteral("Valor do ICMS")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L112"), QStringLiteral("vBCICMSST"), 1, 15, 1,
                            V(i.vBCICMSST), QStringLiteral("BC do ICMS ST retido")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L113"), QStringLiteral("vICMSST"), 1, 15, 1,
                            V(i.vICMSST), QStringLiteral("Valor do ICMS Substituição Tributaria")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdCombICMSInter(int indice)
{
    const TICMSInter& i = NFe.Det.Items(indice).Prod.comb.ICMSInter;
    // The destination group is left out only when base and tax are both not positive; one of them
    // is enough to write the two.
    if (!Positivo(i.vBCICMSSTDest) && !Positivo(i.vICMSSTDest)) return nullptr;
    No no = CreateElement(QStringLiteral("ICMSInter"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L115"), QStringLiteral("vBCICMSSTDest"), 1, 15, 1,
                            V(i.vBCICMSSTDest), QStringLiteral("BC do ICMS ST da UF de destino")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L116"), QStringLiteral("vICMSSTDest"), 1, 15, 1,
                            V(i.vICMSSTDest),
                            QStringLiteral("Valor do ICMS Substituição Tributaria da UF de Destino")));
    return no;
}

std::unique_ptr<TDoxXmlNode> TNFeXmlWriter::GerarDetProdCombICMSCons(int indice)
{
    const TICMSCons& i = NFe.Det.Items(indice).Prod.comb.ICMSCons;
    // Here the UF alone also opens the group: with both amounts at zero and UFcons filled, it is
    // written with two zeros and the UF. The reverse holds too, so a positive amount with a blank
    // UF still reaches the check below.
    if (!Positivo(i.vBCICMSSTCons) && !Positivo(i.vICMSSTCons) && i.UFcons.trimmed().isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("ICMSCons"));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L118"), QStringLiteral("vBCICMSSTCons"), 1, 15, 1,
                            V(i.vBCICMSSTCons), QStringLiteral("Valor do ICMS ST da UF de consumo")));
    no->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("L119"), QStringLiteral("vICMSSTCons"), 1, 15, 1,
                            V(i.vICMSSTCons),
                            QStringLiteral("Valor do ICMS Substituição Tributaria da UF de Consumo")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("L120"), QStringLiteral("UFCons"), 2, 2, 1, i.UFcons, dUFCons));
    if (!UFValida(i.UFcons))
        AdicionarAlerta(QStringLiteral("L120"), QStringLiteral("UFcons"), ERR_MSG_INVALIDO, dUFCons);
    return no;
}

TListaElementos TNFeXmlWriter::GerarDetProdCombOrigComb(int indice)
{
    // Builds one origComb node per origin of the fuel, each with the import indicator, the numeric
    // code of the UF and the percentage, all required. The percentages are written as they come;
    // nothing here adds them up or compares their total with 100.
    TListaElementos lista;
    const TorigCombCollection& origens = NFe.Det.Items(indice).Prod.comb.origComb;
    for (const TorigCombCollectionItem& o : origens) {
        No no = CreateElement(QStringLiteral("origComb"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("LA19"), QStringLiteral("indImport"), 1, 1, 1,
                                indImportToStr(o.indImport)));
        no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("LA20"), QStringLiteral("cUFOrig"), 2, 2, 1, o.cUFOrig));
        no->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("LA21"), QStringLiteral("pOrig"), 1, 7, 1, V(o.pOrig)));
        lista.push_back(std::move(no));
    }
    // Up to 30 origins pass without an alert. The count is per fuel item, and any beyond it are
    // still written.
    if (origens.Count() > 30)
        AdicionarAlertaOcorrencias(QStringLiteral("LA18"), QStringLiteral("origComb"), QString(), 30);
    return lista;
}
