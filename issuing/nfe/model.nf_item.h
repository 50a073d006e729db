#pragma once
// Itens da NF: NF_ITENS e, por item, as linhas de NF_ITEM_ICMS, NF_ITEM_PIS,
// NF_ITEM_COFINS, NF_ITEM_IBSCBS e (combustível) NF_ITEM_COMB. Cada gravação
// confere a trava de edição da nota, roda numa transação própria e termina
// recalculando os totais da nota nessa mesma transação (menos reordena).
//
// Também aqui: os impostos de um item a partir de uma regra fiscal
// (CalculaImpostosItem), os totais do cabeçalho (RecalculaTotaisNF), o rateio
// de frete, seguro e outras despesas pelos itens e o tributo aproximado (IBPT).
#include "issuing/nfe/dbo.nf_item.h"
#include "masterdata/dbo.trib.h"
#include "platform/Currency.h"

#include <QString>
#include <memory>
#include <vector>

class QStandardItemModel;
class TQuorDB;
struct TVersaoNF;

class INFItemModel {
public:
    virtual ~INFItemModel() = default;

    virtual int quantidade(int idNF) = 0;
    // O item precisa do produto carregado (códigos, unidades, regra fiscal).
    // Calcula os impostos pela regra (ID_TRIB do item, senão a do produto) e
    // devolve no item o ID e o NITEM novos.
    virtual bool adiciona(const std::shared_ptr<INFItem>& item) = 0;
    // Grava o item como está (os impostos já vêm calculados).
    virtual bool altera(const std::shared_ptr<INFItem>& item) = 0;
    // Item do ID (vazio, ID 0, quando não existe); do produto só o ID.
    virtual std::shared_ptr<INFItem> find(int id) = 0;
    // Todos os itens da nota (ordem NITEM, ID), cada um como find o devolve,
    // lidos numa conexão só, com as linhas de impostos, numa consulta só.
    virtual std::vector<std::shared_ptr<INFItem>> itens(int idNF) = 0;
    virtual bool remove(int id) = 0;
    // Cópia do item (com as linhas de impostos) no fim da nota.
    virtual bool clona(int id, int& idNovo) = 0;
    // Um lugar para cima (true) ou para baixo; renumera a nota 1..n.
    virtual bool reordena(int id, bool paraCima) = 0;
    // Colunas SEQ, ID, NITEM, ID_PRODUTO, ID_TRIB, CPROD, XPROD, NCM, CEST,
    // CFOP, UCOM, QCOM, VUNCOM, VDESC, VPROD, CSOSN_CST, ORIG, REF_NITEM,
    // INFADPROD, VTOTAL.
    virtual void get(QStandardItemModel& dados, int idNF) = 0;
    // Colunas ID, VTRIB_FED, VTRIB_EST (sobre o VPROD bruto do item).
    virtual void getIBPT(QStandardItemModel& dados, int idNF) = 0;
    virtual bool recalculaTotais(int idNF) = 0;
    // NCM e CEST do último item lançado em qualquer nota.
    virtual bool ultimoNCMCest(QString& ncm, QString& cest) = 0;
    // Aplica outra regra fiscal a um item gravado.
    virtual bool ajustaTrib(int idItem, int idTrib) = 0;
    // Espalha os valores pelos itens na proporção do valor líquido de cada um;
    // a soma das partes é sempre exatamente o valor.
    virtual bool rateiaEncargos(int idNF, Currency frete, Currency seguro, Currency outras) = 0;
};

std::shared_ptr<INFItemModel> NovoNFItemModel();

// INFItemModel::itens e getIBPT na transação do db do chamador, para quem lê
// várias partes da nota de uma vez.
std::vector<std::shared_ptr<INFItem>> ItensDaNF(TQuorDB& db, int idNF);
// Consulta (parâmetro IDNF) dos itens da nota com as linhas de impostos de
// cada um (NF_ITEM_ICMS, NF_ITEM_PIS, NF_ITEM_COFINS, NF_ITEM_IBSCBS e
// NF_ITEM_COMB, de apelidos ICMS, PIS, COFINS, IBSCBS e COMB, e as colunas
// de cada uma com o apelido e "_" na frente: ICMS_VBC), na ordem de NITEM e
// ID; as tabelas em que o item não tem linha vêm com as colunas nulas.
QString SQLItensDaNFComImpostos();
void IBPTDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF);

// Impostos do item pela regra: CFOP, origem, CST/CSOSN, IPI e os registros de
// ICMS, PIS, COFINS, IBS/CBS/IS e combustível. base = valor líquido do item;
// quantidade = quantidade tributável (só para o ICMS monofásico).
void CalculaImpostosItem(const std::shared_ptr<INFItem>& item, const std::shared_ptr<ITrib>& trib, Currency base,
                         Currency quantidade);

// Arredonda os valores dos itens da nota em 2 casas e refaz os totais do
// cabeçalho, na transação aberta do db (não confirma nem desfaz). Devolve o
// total da nota (VNF) recém-calculado. A nota que não está mais em edição
// (saiu para a SEFAZ, ou aguarda a transmissão) não muda: lança.
Currency RecalculaTotaisNF(TQuorDB& db, int idNF);

// Totais já refeitos pela gravação que deixou a nota nesta versão (a NF feita
// de uma venda, neste processo, marca a sua depois de confirmar): quem vai
// transmitir pula o recálculo quando lê a nota na mesma versão, porque ele
// gravaria os mesmos valores. Qualquer gravação depois (aqui ou em outra
// estação) muda a versão e o recálculo volta a rodar. Cada marca vale uma
// consulta só, e só as mais recentes ficam guardadas.
void LembraTotaisRecalculados(int idNF, const TVersaoNF& versao);
bool TotaisJaRecalculados(int idNF, const TVersaoNF& versao);

// O mesmo que INFItemModel::adiciona, mas na transação aberta do db, sem
// confirmar, sem recalcular os totais da nota e sem conferir a trava de edição
// (para quem grava a nota inteira numa transação, como a NF feita de uma
// venda: recalcula os totais uma vez no fim e confirma). Os comandos usam os
// preparados da conexão, quando ela os guarda (TComandosPreparados). false na
// recusa (já avisada); no erro do banco desfaz a transação do db e lança.
bool AdicionaItemNFNaTransacao(TQuorDB& db, const std::shared_ptr<INFItem>& item);

// Regra fiscal do ID (ID 0 quando não existe).
std::shared_ptr<ITrib> CarregaTribNF(int id);
