#include "issuing/nfe/model.nf_venda.h"

#include "data/QuorApresentador.h"
#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "data/QuorEstornoVenda.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_substituicao.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.produto.h"

#include <QStandardItemModel>

#include <optional>
#include <vector>

using namespace NFComum;

namespace {

const QString ClasseNFVendaModel = QStringLiteral("TNFVendaModel");

TListaItensVenda& ListaItens()
{
    static TListaItensVenda lista;
    return lista;
}

// Leitura direta dos itens da venda (a mesma ordem e as mesmas colunas da
// lista de itens do ponto de venda).
void ItensDaVendaNoBanco(TQuorDB& db, QStandardItemModel& dados, int idVenda)
{
    db.Query.SetSQL(QStringLiteral("SELECT ID_PRODUTO, DESCR, VALOR, QTD, DESCONTO\n"
                                   "FROM VENDA_ITENS\n"
                                   "WHERE ID_VENDA = :IDVENDA\n"
                                   "ORDER BY ID"));
    db.Query.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
    db.Query.Open();
    ListaCadastro::CopiaParaDados(db.Query, dados);
}

int Coluna(const QStandardItemModel& d, const QString& nome)
{
    for (int c = 0; c < d.columnCount(); ++c)
        if (d.headerData(c, Qt::Horizontal).toString().compare(nome, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant Celula(const QStandardItemModel& d, int linha, const QString& nome)
{
    const int c = Coluna(d, nome);
    return c < 0 ? QVariant() : d.data(d.index(linha, c), Qt::EditRole);
}

Currency CelulaValor(const QStandardItemModel& d, int linha, const QString& nome)
{
    const QVariant v = Celula(d, linha, nome);
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return Currency::DeTexto(v.toString()).value_or(Currency());
}

int ClienteDaVenda(TQuorDB& db, int idVenda)
{
    db.Query.SetSQL(QStringLiteral("SELECT ID_CLIENTE FROM VENDAS WHERE ID = :ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    db.Query.Open();
    return db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
}

// Os itens da nota montados com os dados da venda e o produto de cada um
// (ainda sem a nota: o ID dela só existe depois do cabeçalho gravado).
std::vector<std::shared_ptr<INFItem>> ItensDaNota(TQuorDB& leitura, const QStandardItemModel& itens)
{
    // Os produtos de todos os itens numa leitura só, na transação da venda.
    std::vector<int> ids;
    for (int r = 0; r < itens.rowCount(); ++r) ids.push_back(Celula(itens, r, QStringLiteral("ID_PRODUTO")).toInt());
    std::vector<std::shared_ptr<IProduto>> produtos;
    if (!ids.empty()) ProdutosCompletos(leitura, ids, produtos);
    std::vector<std::shared_ptr<INFItem>> lista;
    for (int r = 0; r < itens.rowCount(); ++r) {
        const std::shared_ptr<IProduto>& produto = produtos[size_t(r)];
        auto item = NovoNFItem();
        item->SetProduto(produto);
        item->SetXPROD(Celula(itens, r, QStringLiteral("DESCR")).toString());
        item->SetNCM(produto->GetNCM());
        item->SetCEST(produto->GetCEST());
        item->SetUCOM(produto->GetUCOM());
        item->SetQCOM(CelulaValor(itens, r, QStringLiteral("QTD")));
        item->SetVUNCOM(CelulaValor(itens, r, QStringLiteral("VALOR")));
        item->SetVDESC(CelulaValor(itens, r, QStringLiteral("DESCONTO")));
        item->SetID_TRIB(0);
        lista.push_back(std::move(item));
    }
    return lista;
}

// Um pagamento como vai para a nota: Valor é o que ficou com a loja (sem o
// troco), Troco o troco dado no pagamento.
struct TPagamentoDaNota {
    int TPag = 0;
    int Bandeira = 0;
    Currency Valor;
    Currency Troco;
    QString Descr;
};

// Os pagamentos da venda como ficaram: cada estorno (valor negativo) sai do
// que foi pago, primeiro na mesma forma e depois nas outras, do último
// pagamento para o primeiro. O troco fica como a venda o registrou; o
// pagamento que o estorno zerou sai da nota (ou fica só com o troco dele, que
// entrou e voltou). A soma dos valores é o que o caixa recebeu da venda, e
// cada pagamento da nota tem valor acima de zero.
// Pago a mais que a nota (um item tirado da venda sem o estorno da
// diferença): a nota não tem como dizer isso, e a SEFAZ a recusaria. Meio
// centavo de arredondamento não conta.
bool PagoAMais(const Currency& pago, const Currency& total)
{
    return pago - total > Currency::DeBruto(50);
}

QString TextoPagoAMais(int idVenda, const Currency& pago, const Currency& total)
{
    return QStringLiteral("Os pagamentos da venda %1 (R$ %2) passam do total da nota (R$ %3): há R$ %4 pagos a "
                          "mais.\r\nDevolva a diferença ao cliente em Vendas > Pagamentos (botão Estornar "
                          "Diferença, no caixa aberto) e gere a nota de novo.")
        .arg(idVenda)
        .arg(pago.ParaTextoBR(), total.ParaTextoBR(), (pago - total).ParaTextoBR());
}

std::vector<TPagamentoDaNota> PagamentosLiquidos(const QStandardItemModel& pagamentos)
{
    std::vector<TPagamentoDaNota> lista;
    std::vector<TPagamentoDaNota> estornos;
    for (int r = 0; r < pagamentos.rowCount(); ++r) {
        TPagamentoDaNota p;
        p.TPag = Celula(pagamentos, r, QStringLiteral("ID_FORMA_PAGAMENTO")).toInt();
        p.Bandeira = Celula(pagamentos, r, QStringLiteral("ID_BANDEIRA")).toInt();
        p.Valor = CelulaValor(pagamentos, r, QStringLiteral("VALOR"));
        p.Troco = CelulaValor(pagamentos, r, QStringLiteral("TROCO"));
        p.Descr = Celula(pagamentos, r, QStringLiteral("DESCR")).toString();
        if (p.Valor < Currency()) estornos.push_back(p);
        else if (p.Valor > Currency()) lista.push_back(p);
    }
    for (const TPagamentoDaNota& e : estornos) {
        Currency falta = -e.Valor;
        for (const bool mesmaForma : {true, false})
            for (auto it = lista.rbegin(); it != lista.rend() && falta > Currency(); ++it) {
                if (mesmaForma && it->TPag != e.TPag) continue;
                const Currency tira = std::min(it->Valor, falta);
                it->Valor -= tira;
                falta -= tira;
            }
    }
    std::erase_if(lista, [](const TPagamentoDaNota& p) { return p.Valor <= Currency() && p.Troco <= Currency(); });
    return lista;
}

// Guarda as mensagens enquanto existe e as mostra ao sair; declarado antes
// da transação do escopo, sai depois dela (também por uma exceção).
class TAvisosDepoisDaTransacao {
public:
    explicit TAvisosDepoisDaTransacao(bool guarda)
    {
        if (guarda) m_guardadas.emplace();
    }
    ~TAvisosDepoisDaTransacao()
    {
        if (!m_guardadas) return;
        const std::vector<TMensagemGuardada> mensagens = m_guardadas->Solta();
        m_guardadas.reset();
        try {
            MostraMensagensGuardadas(mensagens);
        } catch (...) {
            // Uma janela que não abriu não muda o que foi gravado.
        }
    }
    TAvisosDepoisDaTransacao(const TAvisosDepoisDaTransacao&) = delete;
    TAvisosDepoisDaTransacao& operator=(const TAvisosDepoisDaTransacao&) = delete;

private:
    std::optional<TMensagensGuardadas> m_guardadas;
};

class TNFVendaModel final : public INFVendaModel {
public:
    bool gera(int idVenda, int modelo, int& idNF, const QString& documento, std::shared_ptr<INF>* nota,
              const TLeituraNaGravacaoNF& leitura) override
    {
        return Gera(nullptr, idVenda, modelo, idNF, documento, nota, leitura, 0, nullptr);
    }
    bool geraNaTransacao(TQuorDB& db, int idVenda, int idCliente, int modelo, int& idNF, const QString& documento,
                         std::shared_ptr<INF>* nota, const TLeituraNaGravacaoNF& leitura,
                         std::function<void()>& depois, const QString* nome) override
    {
        depois = {};
        return Gera(&db, idVenda, modelo, idNF, documento, nota, leitura, 0, &depois, nome, idCliente);
    }
    bool geraSubstituta(int idVenda, int idAnterior, int& idNF, const QString& documento) override
    {
        if (idAnterior <= 0) {
            idNF = 0;
            return false;
        }
        return Gera(nullptr, idVenda, 65, idNF, documento, nullptr, {}, idAnterior, nullptr);
    }

    bool refazDaVenda(int idNF) override;
    INFVendaModel& VendaEstornadaAceita(bool aceita) override
    {
        FEstornadaAceita = aceita;
        return *this;
    }

private:
    bool FEstornadaAceita = false;
    // gera; com substitui, a nota que a nova substitui na venda. Com
    // emprestado, tudo roda na transação dele, sem confirmar, e o que vem
    // depois da confirmação vai para depois; a venda acabou de ser incluída
    // nessa transação, e clienteDaVenda (acima de 0) é o cliente dela.
    bool Gera(TQuorDB* emprestado, int idVenda, int modelo, int& idNF, const QString& documento,
              std::shared_ptr<INF>* nota, const TLeituraNaGravacaoNF& leitura, int substitui,
              std::function<void()>* depois, const QString* nome = nullptr, int clienteDaVenda = 0);
    // Itens, totais e pagamentos da nota na transação do db (não confirma).
    // Fora de Feita, algo foi recusado (já avisado): PelaVenda quando só a
    // própria venda corrigida faz a nota sair (o aviso já diz o que fazer).
    enum class TCompleta { Feita, PelaVenda, Recusada };
    TCompleta Completa(TQuorDB& db, int idVenda, int idNF, std::vector<std::shared_ptr<INFItem>>& itens,
                       const QStandardItemModel& pagamentos);
};

bool TNFVendaModel::Gera(TQuorDB* emprestado, int idVenda, int modelo, int& idNF, const QString& documento,
                         std::shared_ptr<INF>* nota, const TLeituraNaGravacaoNF& leitura, int substitui,
                         std::function<void()>* depois, const QString* nome, int clienteDaVenda)
{
    const QString m = QStringLiteral("gera");
    idNF = 0;
    if (idVenda <= 0) {
        AvisoNF(ClasseNFVendaModel, m, __LINE__, QStringLiteral("Informe a venda para gerar a NF!"));
        return false;
    }
    if (modelo != 65 && modelo != 55) {
        AvisoNF(ClasseNFVendaModel, m, __LINE__, QStringLiteral("Modelo da NF inválido (use 65 ou 55)!"));
        return false;
    }
    auto nfModel = NovoNFModel();
    // A nota já ligada à venda, o cliente, os itens com os produtos e os
    // pagamentos são lidos na mesma transação que depois grava a nota (read
    // committed: as leituras veem o mesmo que numa transação à parte). O
    // contador de números só fica preso a partir da reserva, depois de tudo
    // lido.
    std::optional<TQuorDB> proprio;
    if (!emprestado) proprio.emplace();
    TQuorDB& db = emprestado ? *emprestado : *proprio;
    int idExistente = 0, modeloExistente = 0, numeroExistente = 0;
    QDate dataExistente;
    // A venda incluída na transação emprestada ainda não tem nota (nenhuma
    // outra conexão a vê antes da confirmação).
    const bool vinculada =
        !emprestado &&
        VendaVinculadaNoBanco(&db, idVenda, idExistente, modeloExistente, numeroExistente, dataExistente);
    if (substitui > 0 && (!vinculada || idExistente != substitui)) {
        AvisoNF(ClasseNFVendaModel, m, __LINE__,
                QStringLiteral("A NFC-e a substituir não é mais a NF da venda %1: nada foi gerado.").arg(idVenda));
        return false;
    }
    if (vinculada && substitui <= 0) {
        AvisoNF(ClasseNFVendaModel, m, __LINE__,
                QStringLiteral("A venda %1 já está na NF nº %2 (modelo %3).").arg(idVenda).arg(numeroExistente).arg(modeloExistente));
        return false;
    }
    const int idCliente = emprestado && clienteDaVenda > 0 ? clienteDaVenda : ClienteDaVenda(db, idVenda);
    if (idCliente <= 0) {
        AvisoNF(ClasseNFVendaModel, m, __LINE__, QStringLiteral("A venda %1 não foi encontrada!").arg(idVenda));
        return false;
    }
    std::shared_ptr<INF> nf;
    nfModel->novaNF(modelo, nf);
    nfModel->preencheDestinatario(nf, ClienteNaLeitura(db, idCliente));
    if (!Tools->LimpaDoc(documento).isEmpty()) {
        nf->SetDEST_CNPJCPF(documento);
        // Como INFModel::gravaDestinatario grava o consumidor perguntado.
        if (nome) nf->SetDEST_XNOME(Tools->LimpaTexto(*nome, true, 60));
    }

    // Tudo o que vem da venda é lido antes de gravar: o contador de números
    // (preso da reserva até o fim da transação) não espera por estas leituras.
    QStandardItemModel itensVenda;
    if (ListaItens() && !emprestado) ListaItens()(itensVenda, idVenda);
    else ItensDaVendaNoBanco(db, itensVenda, idVenda);
    std::vector<std::shared_ptr<INFItem>> itens = ItensDaNota(db, itensVenda);
    QStandardItemModel pagamentos;
    if (!itens.empty()) PagamentosDaVendaNaLeitura(db, idVenda, pagamentos);

    // Cabeçalho já com o vínculo, itens com os impostos, totais e pagamentos numa só
    // transação, com os comandos preparados uma vez: uma falha no meio não
    // deixa nota pela metade (nem gasta o número).
    // Na transação emprestada, a venda sem itens não deixa rascunho: quem
    // chama desfaz a transação inteira e segue sem a nota.
    if (emprestado && itens.empty()) return false;
    TComandosPreparados comandos(db);
    int id = 0, numero = 0;
    TVersaoNF versao;
    // Na transação própria, o contador de números fica preso da reserva ao
    // fim dela: os avisos de dentro (um item recusado) esperam a transação
    // terminar para abrir janela. Na emprestada, quem emprestou os guarda.
    const TAvisosDepoisDaTransacao avisos(!emprestado);
    try {
        TTransacao transacao = emprestado ? TTransacao::Emprestada(db) : TTransacao(db);
        // O estorno da venda é lido com a linha dela presa até o fim: o
        // estorno e a nota da mesma venda, ao mesmo tempo em duas estações,
        // nunca passam os dois (a venda que acaba de nascer na transação
        // emprestada não tem estorno).
        if (!emprestado) {
            const QString estornada = RecusaDaVendaEstornada(db, idVenda, true);
            if (!estornada.isEmpty() && !FEstornadaAceita) {
                transacao.Desfaz();
                AvisoNF(ClasseNFVendaModel, m, __LINE__,
                        estornada + QStringLiteral("\r\nA NF não foi gerada: nada foi gravado. Confira a venda na "
                                                   "lista de vendas, lida de novo; para emitir a nota mesmo assim, "
                                                   "peça de novo e confirme."));
                return false;
            }
        }
        // A nota nasce ligada à venda: a linha é gravada uma vez só.
        id = InsereNFNaTransacao(db, nf, numero, idVenda);
        if (id <= 0) {
            transacao.Desfaz();
            return false;
        }
        if (substitui > 0 && !RegistraSubstituicaoNaTransacao(db, substitui, id, numero, idVenda)) {
            transacao.Desfaz();
            AvisoNF(ClasseNFVendaModel, m, __LINE__,
                    QStringLiteral("A NFC-e a substituir mudou de situação ou está com outra operação: nada foi "
                                   "gerado para a venda %1.")
                        .arg(idVenda));
            return false;
        }
        const TCompleta completa = itens.empty() ? TCompleta::Feita : Completa(db, idVenda, id, itens, pagamentos);
        // A venda que precisa ser corrigida já ouviu o que fazer: nada mais a dizer.
        if (completa == TCompleta::PelaVenda) {
            transacao.Desfaz();
            return false;
        }
        if (completa == TCompleta::Recusada) {
            transacao.Desfaz();
            AvisoNF(ClasseNFVendaModel, m, __LINE__,
                    QStringLiteral("A NF da venda %1 não foi gerada: nada foi gravado e a venda continua sem NF.")
                        .arg(idVenda));
            return false;
        }
        // Os totais acabaram de ser refeitos nesta transação: a transmissão
        // logo a seguir não precisa refazê-los se ninguém mexer na nota antes.
        if (nota) {
            // A nota gravada, lida antes da confirmação: a transmissão usa
            // esta leitura, sem outra transação.
            TVersaoNF lida;
            CarregaNFComVersao(db, id, *nota, lida);
            if (!itens.empty()) versao = lida;
        } else if (!itens.empty()) {
            versao = VersaoDaNF(db, id);
        }
        if (leitura && !itens.empty()) leitura(db, id);
        transacao.Confirma();
    } catch (...) {
        if (id > 0)
            AvisoNF(ClasseNFVendaModel, m, __LINE__,
                    QStringLiteral("A NF da venda %1 não foi gerada: nada foi gravado e a venda continua sem NF.")
                        .arg(idVenda));
        throw;
    }
    idNF = id;
    // O contador do banco avançou junto com a nota; a memória acompanha
    // (na transação emprestada, depois que quem chama confirmar).
    auto lembra = [id, versao, modelo, numero] {
        LembraTotaisRecalculados(id, versao);
        LembraContadorNF(modelo, numero + 1);
    };
    if (depois) *depois = lembra;
    else lembra();

    if (itens.empty()) {
        AvisoNF(ClasseNFVendaModel, m, __LINE__, QStringLiteral("A venda %1 não tem itens!").arg(idVenda));
        AvisoNF(ClasseNFVendaModel, m, __LINE__,
                QStringLiteral("A NF nº %1 ficou como RASCUNHO, incompleta.").arg(nf->GetNNF()) + QStringLiteral("\r\n") +
                    QStringLiteral("Abra a nota na tela de NF para conferir e concluir."));
        return false;
    }
    return true;
}

TNFVendaModel::TCompleta TNFVendaModel::Completa(TQuorDB& db, int idVenda, int idNF,
                                                 std::vector<std::shared_ptr<INFItem>>& itens,
                                                 const QStandardItemModel& pagamentos)
{
    // A nota acabou de nascer (ou de perder os itens) nesta transação: os
    // itens são numerados aqui, na ordem da venda, sem perguntar ao banco o maior número a cada um.
    int nItem = 0;
    for (const auto& item : itens) {
        item->SetID_NF(idNF);
        item->SetNITEM(++nItem);
        if (!AdicionaItemNFNaTransacao(db, item)) return TCompleta::Recusada;
    }
    // O total vem do próprio recálculo, sem ler a nota de novo.
    const Currency total = RecalculaTotaisNF(db, idNF);

    const std::vector<TPagamentoDaNota> liquidos = PagamentosLiquidos(pagamentos);
    Currency pago;
    for (const TPagamentoDaNota& p : liquidos) pago += p.Valor;
    // Pago a mais que a nota (um item tirado da venda sem o estorno da
    // diferença): a nota não tem como dizer isso, e a SEFAZ a recusaria.
    if (PagoAMais(pago, total)) {
        AvisoNF(ClasseNFVendaModel, QStringLiteral("gera"), __LINE__, TextoPagoAMais(idVenda, pago, total));
        return TCompleta::PelaVenda;
    }
    for (const TPagamentoDaNota& p : liquidos) {
        const bool cartao = p.TPag == FormasPagamento::CartaoCredito || p.TPag == FormasPagamento::CartaoDebito;
        if (!AdicionaPagamentoNFNaTransacao(db, idNF, p.TPag, cartao ? p.Bandeira : 0, p.Valor + p.Troco, p.Troco,
                                            p.TPag == FormasPagamento::Outros ? p.Descr : QString()))
            return TCompleta::Recusada;
    }
    // O que a venda deixou para parcelas vai como crédito loja.
    const Currency diferenca = total - pago;
    if (diferenca > Currency::DeBruto(50)) {
        if (!AdicionaPagamentoNFNaTransacao(db, idNF, 5, 0, diferenca, Currency(), QString()))
            return TCompleta::Recusada;
    }
    return TCompleta::Feita;
}

bool TNFVendaModel::refazDaVenda(int idNF)
{
    const QString m = QStringLiteral("refazDaVenda");
    if (idNF <= 0) return true;
    // Os avisos de dentro (um item recusado) abrem janela depois da
    // transação, que segura a linha da nota.
    const TAvisosDepoisDaTransacao avisos(true);
    TQuorDB db;
    TTransacao transacao(db);
    // A linha da nota fica presa até o fim: outra estação não começa a
    // transmiti-la enquanto ela é refeita. Só a NFC-e da venda em rascunho
    // ou rejeitada, fora da contingência, é refeita.
    db.Query.SetSQL(QStringLiteral("UPDATE NF SET XMOTIVO = IIF(SITUACAO = 0, NULL, XMOTIVO)\n"
                                   "WHERE ID = :ID AND MODELO = 65 AND SITUACAO IN (0, 3) AND ID_VENDA IS NOT NULL\n"
                                   "  AND COALESCE(TPEMIS, 1) <> 9"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    db.Query.ExecSQL();
    const bool refaz = db.Query.RowsAffected() > 0;
    db.Query.Close();
    // A versão assinada que aguarda desfecho ou transmissão é o documento:
    // ela segue como está.
    if (!refaz || EnviosAbertosNaLeitura(db, idNF).Algum()) {
        transacao.Confirma();
        return true;
    }
    db.Query.SetSQL(QStringLiteral("SELECT ID_VENDA, NNF FROM NF WHERE ID = :ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    db.Query.Open();
    const int idVenda = db.Query.Fields(0).AsInteger();
    const int numero = db.Query.Fields(1).AsInteger();
    db.Query.Close();

    QStandardItemModel itensVenda;
    ItensDaVendaNoBanco(db, itensVenda, idVenda);
    std::vector<std::shared_ptr<INFItem>> itens = ItensDaNota(db, itensVenda);
    if (itens.empty()) {
        transacao.Desfaz();
        AvisoNF(ClasseNFVendaModel, m, __LINE__,
                QStringLiteral("A venda %1 não tem itens!\r\nA NFC-e nº %2 dela não foi transmitida.")
                    .arg(idVenda)
                    .arg(numero));
        return false;
    }
    QStandardItemModel pagamentos;
    PagamentosDaVendaNaLeitura(db, idVenda, pagamentos);
    for (const QString& tabela : {QStringLiteral("NF_PAG"), QStringLiteral("NF_ITENS")}) {
        db.Query.SetSQL(QStringLiteral("DELETE FROM %1 WHERE ID_NF = :ID").arg(tabela));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.ExecSQL();
        db.Query.Close();
    }
    const TCompleta completa = Completa(db, idVenda, idNF, itens, pagamentos);
    if (completa == TCompleta::PelaVenda) {
        transacao.Desfaz();
        return false;
    }
    if (completa == TCompleta::Recusada) {
        transacao.Desfaz();
        AvisoNF(ClasseNFVendaModel, m, __LINE__,
                QStringLiteral("A NFC-e nº %1 da venda %2 não foi refeita com a venda como está agora, e não foi "
                               "transmitida: ela continua como estava.")
                    .arg(numero)
                    .arg(idVenda));
        return false;
    }
    transacao.Confirma();
    return true;
}

} // namespace

QString RecusaDaVendaEstornada(TQuorDB& db, int idVenda, bool travar)
{
    TQuorQuery& q = db.Query;
    if (travar) {
        q.SetSQL(QStringLiteral("SELECT ID FROM VENDAS WHERE ID = :ID WITH LOCK"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
        q.Open();
        q.Close();
    }
    // O estorno lido das linhas dele (uma linha excluída devolve à venda o
    // que ela tirou).
    q.SetSQL(QStringLiteral("SELECT %1 AS ESTORNADO, %2 AS DEVOLVIDA FROM VENDAS V WHERE V.ID = :ID")
                 .arg(EstornoVendaSQL::Estornado(QStringLiteral("V.ID")),
                      EstornoVendaSQL::Devolvida(QStringLiteral("V.ID"))));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.Open();
    const Currency estornado = q.IsEmpty() ? Currency() : q.FieldByName(QStringLiteral("ESTORNADO")).AsCurrency();
    const bool devolvida = !q.IsEmpty() && q.FieldByName(QStringLiteral("DEVOLVIDA")).AsBoolean();
    q.Close();
    if (devolvida)
        return QStringLiteral("A venda nº %1 foi ESTORNADA inteira (R$ %2 devolvidos ao cliente no caixa): uma nota "
                              "nova declararia à SEFAZ uma venda que foi desfeita.")
            .arg(idVenda)
            .arg(estornado.ParaTextoBR());
    if (estornado > Currency())
        return QStringLiteral("A venda nº %1 foi ESTORNADA EM PARTE (R$ %2 devolvidos ao cliente no caixa): uma nota "
                              "nova declararia a venda inteira.")
            .arg(idVenda)
            .arg(estornado.ParaTextoBR());
    return QString();
}

QString RecusaDaVendaPagaAMais(int idVenda)
{
    if (idVenda <= 0) return QString();
    TQuorDB db;
    // O total como a nota o faria: cada item arredondado, menos os descontos.
    db.Query.SetSQL(QStringLiteral("SELECT COALESCE(SUM(ROUND(COALESCE(QTD, 0) * COALESCE(VALOR, 0), 2)"
                                   " - COALESCE(DESCONTO, 0)), 0), COUNT(*)\n"
                                   "FROM VENDA_ITENS WHERE ID_VENDA = :IDVENDA"));
    db.Query.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
    db.Query.Open();
    const Currency total = db.Query.Fields(0).AsCurrency();
    const bool temItens = db.Query.Fields(1).AsInteger() > 0;
    db.Query.Close();
    // A venda sem itens tem outro aviso (a nota fica em rascunho).
    if (!temItens) return QString();
    QStandardItemModel pagamentos;
    PagamentosDaVendaNaLeitura(db, idVenda, pagamentos);
    Currency pago;
    for (const TPagamentoDaNota& p : PagamentosLiquidos(pagamentos)) pago += p.Valor;
    return PagoAMais(pago, total) ? TextoPagoAMais(idVenda, pago, total) : QString();
}

void PagamentosDaVenda(int idVenda, QStandardItemModel& dados)
{
    TQuorDB db;
    PagamentosDaVendaNaLeitura(db, idVenda, dados);
}

void PagamentosDaVendaNaLeitura(TQuorDB& db, int idVenda, QStandardItemModel& dados)
{
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT ID_FORMA_PAGAMENTO, COALESCE(ID_BANDEIRA, 0) AS ID_BANDEIRA,"));
        q.AddSQL(QStringLiteral("       COALESCE(VALOR, 0) AS VALOR, COALESCE(TROCO, 0) AS TROCO,"));
        q.AddSQL(QStringLiteral("       COALESCE(DESCR, '') AS DESCR"));
        q.AddSQL(QStringLiteral("FROM PAGAMENTOS"));
        // Só pelo índice da venda (os pagamentos dela são poucos), em
        // qualquer tamanho da tabela: com o "+ 0" o servidor não escolhe o
        // índice das parcelas para o nulo (quase nenhum pagamento tem
        // parcela, e a busca passaria por todos eles) nem a leitura em ordem
        // pela chave (por todas as chaves da tabela). O comando preparado com
        // a tabela quase vazia ficava com uma dessas escolhas, e cada venda
        // custava mais que a anterior.
        q.AddSQL(QStringLiteral("WHERE ID_VENDA = :IDVENDA AND ATIVO = TRUE AND VALOR <> 0"));
        q.AddSQL(QStringLiteral("  AND ID_PARCELA + 0 IS NULL AND ESTORNO_VENDA IS NOT TRUE"));
        q.AddSQL(QStringLiteral("ORDER BY ID + 0"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        FalhaNaTransacao(QStringLiteral("model.nf_venda"), QStringLiteral("PagamentosDaVenda"), __LINE__,
              QStringLiteral("Erro ao listar os pagamentos da venda!"), e);
    }
}

void AnotaRecusaNoRascunho(int idNF, const QString& motivo)
{
    const QString texto = Tools->LimpaTexto(motivo, false, 255).trimmed();
    if (idNF <= 0 || texto.isEmpty()) return;
    try {
        TQuorDB db;
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("UPDATE NF SET XMOTIVO = :XMOTIVO WHERE ID = :ID AND SITUACAO = 0"));
        db.Query.ParamByName(QStringLiteral("XMOTIVO")).SetString(texto);
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.ExecSQL();
        db.Query.Close();
        transacao.Confirma();
    } catch (const std::exception&) {
        // O motivo é só para os avisos de depois: quem chama já o mostra agora.
    }
}

void DefineListaItensVenda(TListaItensVenda lista)
{
    ListaItens() = std::move(lista);
}

std::shared_ptr<INFVendaModel> NovoNFVendaModel()
{
    return std::make_shared<TNFVendaModel>();
}
