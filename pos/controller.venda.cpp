#include "pos/controller.venda.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "pos/model.pagamento.h"
#include "pos/model.parcela.h"
#include "pos/model.pos_comum.h"
#include "pos/model.venda.h"
#include "pos/model.venda_item.h"
#include "data/QuorConfigPapel.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/documento/model.documento_base.h"
#include "pos/model.caixa_movimento.h"

#include <QTimeZone>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const QString Travessao = QStringLiteral("\u2014");
constexpr int ToleranciaAtraso = 30;

void AvisaSemCaixa(const QString& titulo, const QString& acao, int pdv)
{
    Tools->Aviso(titulo, QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de %2!")
                             .arg(pdv)
                             .arg(acao));
}

// Caixa aberto deste terminal; 0 (com o aviso da operação) quando não há.
int CaixaAberto(const QString& titulo, const QString& acao)
{
    // Configurações que a função lê (usuário e terminal); encobre o Config global.
    const TConfigPapeis<IConfigSessao> Config;
    const int pdv = Config->GetTerminal();
    const int caixa = NovoAberturaCaixaModel()->CaixaAbertoDoPDV(pdv);
    if (caixa == 0) AvisaSemCaixa(titulo, acao, pdv);
    return caixa;
}

void Audita(const QString& tabela, const QString& campo, const QString& antigo, const QString& novo,
            const QString& identificacao)
{
    NovoAuditoriaModel()->registra(tabela, campo, antigo, novo, identificacao);
}

QString SimNao(bool sim)
{
    return sim ? QStringLiteral("SIM") : QStringLiteral("NÃO");
}

// A exclusão ou restauração não mudou nada: outra estação já tinha feito a
// mesma mudança (ou a linha não existe mais).
void AvisaNadaMudou(const QString& titulo, const QString& oQue, bool excluir, bool masculino)
{
    const QString estado = excluir ? (masculino ? QStringLiteral("excluído") : QStringLiteral("excluída"))
                                   : (masculino ? QStringLiteral("ativo") : QStringLiteral("ativa"));
    Tools->Aviso(titulo, QStringLiteral("%1 já está %2 (outra estação fez esta alteração antes).\r\n"
                                        "Nada foi alterado: atualize a lista para ver a situação atual.")
                             .arg(oQue, estado));
}

// O que foi pedido numa venda, para os avisos dizerem do que se trata.
enum class TPedidoVenda { ExcluirVenda, RestaurarVenda, ExcluirPagamento, RestaurarPagamento };

QString AcaoPedida(TPedidoVenda pedido)
{
    switch (pedido) {
    case TPedidoVenda::ExcluirVenda: return QStringLiteral("exclua a venda");
    case TPedidoVenda::RestaurarVenda: return QStringLiteral("restaure a venda");
    case TPedidoVenda::ExcluirPagamento: return QStringLiteral("exclua o pagamento");
    case TPedidoVenda::RestaurarPagamento: return QStringLiteral("restaure o pagamento");
    }
    return QString();
}

bool DoPagamento(TPedidoVenda pedido)
{
    return pedido == TPedidoVenda::ExcluirPagamento || pedido == TPedidoVenda::RestaurarPagamento;
}

QString NomeDoc(int mod)
{
    return mod == 55 ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
}

// O que pesa sobre um pedido numa venda: o documento fiscal em vigor dela
// (situação 0 sem documento, 1 transmitindo, 2 autorizada) e o caixa fechado
// em que o pagamento ou a venda conta.
struct TFatosDaVenda {
    int Modelo = 0;
    int Numero = 0;
    int Situacao = 0;
    TNotaDaVenda Nota;
    PosComum::TCaixaFechado Caixa;
};

// Prazo de cancelamento da nota autorizada, contado da autorização na hora
// da UF da empresa: a NFC-e em 30 minutos, a NF-e em 24 horas.
bool NotaForaDoPrazo(const TNotaDaVenda& nota)
{
    if (nota.Situacao != 2 || !nota.Autorizacao.isValid()) return false;
    const qint64 prazo = nota.Modelo == 65 ? 30 * 60 : 24 * 60 * 60;
    // As duas horas como o relógio da UF as mostra (a do banco não guarda o
    // fuso): a diferença é a do relógio de parede da UF.
    const QDateTime agora = DocumentoComum::AgoraNaUFDaEmpresa();
    const QDateTime autorizada(nota.Autorizacao.date(), nota.Autorizacao.time(), QTimeZone::utc());
    return autorizada.secsTo(QDateTime(agora.date(), agora.time(), QTimeZone::utc())) > prazo;
}

// O passo fiscal da loja para a mercadoria que volta depois do prazo de
// cancelamento: a NF-e de devolução que referencia a nota da venda.
QString NotaDeDevolucao(const TNotaDaVenda& nota)
{
    return QStringLiteral("A %1 nº %2 continua valendo (passou o prazo de cancelamento). Para a mercadoria que "
                          "voltou, emita a NF-e de devolução referenciando-a: menu Fiscal, NFe - F8, Novo; "
                          "Finalidade \"4 - Devolução / Retorno\" e, na aba Referenciados, a chave %3.")
        .arg(NomeDoc(nota.Modelo))
        .arg(nota.Numero)
        .arg(nota.Chave.isEmpty() ? QStringLiteral("da nota") : nota.Chave);
}

TFatosDaVenda FatosDaVenda(IVendaModel& modelo, int idPagamento, int idVenda, TPedidoVenda pedido)
{
    TFatosDaVenda f;
    modelo.notaDaVenda(idVenda, f.Nota);
    f.Modelo = f.Nota.Modelo;
    f.Numero = f.Nota.Numero;
    f.Situacao = f.Nota.Situacao;
    TQuorDB db;
    TTransacao transacao(db);
    f.Caixa = DoPagamento(pedido)
                  ? PosComum::CaixaFechadoDaLinha(db, PosComum::TLinhaDoCaixa::Pagamento, idPagamento)
                  : PosComum::CaixaFechadoDaVenda(db, idVenda);
    transacao.Confirma();
    return f;
}

// A saída que funciona para desfazer a venda que tem nota em vigor e conta
// num caixa fechado: a nota primeiro, o estorno no caixa aberto depois.
QString SaidaComNotaECaixaFechado(const TFatosDaVenda& f)
{
    if (f.Situacao == 1)
        return QStringLiteral("Consulte a nota primeiro: na lista de vendas, o botão Gerar NFC 65 (ou Gerar NFE 55) "
                              "consulta a nota desta venda. Autorizada, cancele-a (Cancelar, na tela de NF, dentro do "
                              "prazo de cancelamento) e aceite o estorno da venda no caixa aberto, que o programa "
                              "oferece em seguida; rejeitada, o estorno é oferecido no Excluir da lista de vendas.");
    return QStringLiteral("Para devolver o dinheiro ao cliente, cancele a nota (Cancelar, na tela de NF, dentro do "
                          "prazo de cancelamento) e aceite o estorno da venda no caixa aberto, que o programa oferece "
                          "em seguida. Passado o prazo, a nota continua valendo: o Excluir da lista de vendas oferece "
                          "o estorno da venda no caixa aberto, e a mercadoria volta pela NF-e de devolução.");
}

QString FatoDaNota(const TFatosDaVenda& f)
{
    if (f.Situacao == 1)
        return QStringLiteral("A %1 nº %2 desta venda está TRANSMITINDO: ela pode já estar autorizada na SEFAZ.")
            .arg(NomeDoc(f.Modelo))
            .arg(f.Numero);
    return QStringLiteral("A venda tem a %1 nº %2 AUTORIZADA na SEFAZ.").arg(NomeDoc(f.Modelo)).arg(f.Numero);
}

// A recusa do pedido numa venda, com todos os motivos de uma vez e a saída
// que funciona (nenhum texto manda fazer o que a conferência seguinte
// recusa). Avisa e responde true quando o pedido é recusado. A exclusão de
// uma venda de caixa fechado sem nota em vigor não é dita aqui: quem chama
// oferece o estorno.
bool AvisaRecusa(const TFatosDaVenda& f, int idPagamento, int idVenda, const QString& descr, const QString& titulo,
                 TPedidoVenda pedido)
{
    // A restauração da venda não tira nada da nota: só o caixa conta.
    const bool notaConta = pedido != TPedidoVenda::RestaurarVenda && (f.Situacao == 1 || f.Situacao == 2);
    if (!f.Caixa.Fechado()) {
        if (!notaConta) return false;
        if (f.Situacao == 1) {
            Tools->Aviso(titulo, FatoDaNota(f) +
                                     QStringLiteral("\r\nConsulte a nota antes: na lista de vendas, o botão Gerar "
                                                    "NFC 65 (ou Gerar NFE 55) consulta a nota desta venda. Autorizada, "
                                                    "cancele-a primeiro; só depois %1.")
                                         .arg(AcaoPedida(pedido)));
            return true;
        }
        if (DoPagamento(pedido)) {
            const bool excluir = pedido == TPedidoVenda::ExcluirPagamento;
            Tools->Aviso(titulo, QStringLiteral("A Venda Nº %1 tem a %2 nº %3 AUTORIZADA na SEFAZ, que declarou o que "
                                                "foi pago: o pagamento não pode ser %4. Nada foi alterado.\r\n"
                                                "Cancele a nota primeiro (Cancelar, na tela de NF, dentro do prazo de "
                                                "cancelamento) e depois %5. Passado o prazo, a nota continua valendo e "
                                                "os pagamentos da venda ficam como estão.")
                                     .arg(idVenda)
                                     .arg(NomeDoc(f.Modelo))
                                     .arg(f.Numero)
                                     .arg(excluir ? QStringLiteral("excluído") : QStringLiteral("restaurado"),
                                          AcaoPedida(pedido)));
            return true;
        }
        Tools->Aviso(titulo, QStringLiteral("A Venda Nº %1 tem a %2 nº %3 AUTORIZADA na SEFAZ e não pode ser excluída.\r\n"
                                            "Cancele a nota primeiro (Cancelar, na tela de NF, dentro do prazo de "
                                            "cancelamento) e depois exclua a venda. Passado o prazo, a nota continua "
                                            "valendo: o Excluir oferece o estorno da venda no caixa aberto, e a "
                                            "mercadoria volta pela NF-e de devolução.")
                                 .arg(idVenda)
                                 .arg(NomeDoc(f.Modelo))
                                 .arg(f.Numero));
        return true;
    }
    // Caixa fechado: o fechamento conferiu aquele caixa com o que entrou nele,
    // e o que conta nele não muda mais. A correção é uma entrada nova no
    // caixa aberto, ligada à venda.
    QString texto;
    if (DoPagamento(pedido)) {
        texto = QStringLiteral("O pagamento %1 (ID %2) da Venda Nº %3 é do %4: o fechamento daquele caixa conferiu "
                               "este valor, e o pagamento não é mais %5.")
                    .arg(descr)
                    .arg(idPagamento)
                    .arg(idVenda)
                    .arg(f.Caixa.Texto(), pedido == TPedidoVenda::ExcluirPagamento ? QStringLiteral("excluído")
                                                                                 : QStringLiteral("restaurado"));
    } else {
        if (pedido == TPedidoVenda::ExcluirVenda && !notaConta) return false;
        texto = QStringLiteral("A Venda Nº %1 conta no %2: o fechamento daquele caixa conferiu a venda e os "
                               "pagamentos dela, e ela não é mais %3.")
                    .arg(idVenda)
                    .arg(f.Caixa.Texto(), pedido == TPedidoVenda::ExcluirVenda ? QStringLiteral("excluída")
                                                                             : QStringLiteral("restaurada"));
    }
    if (notaConta) texto += QStringLiteral(" ") + FatoDaNota(f);
    texto += QStringLiteral(" Nada foi alterado.\r\n");
    if (notaConta) {
        texto += SaidaComNotaECaixaFechado(f);
    } else if (pedido == TPedidoVenda::RestaurarVenda || pedido == TPedidoVenda::RestaurarPagamento) {
        texto += QStringLiteral("A correção entra no caixa aberto: para cobrar de novo, lance uma venda nova (ou um "
                                "pagamento novo na venda).");
    } else {
        auto vendas = NovoVendaModel();
        const bool aMaior = vendas->descoberto(idVenda, false) < Currency();
        texto += aMaior ? QStringLiteral("A correção entra no caixa aberto, com o número da venda: o que o cliente "
                                         "pagou a mais volta a ele pelo Estornar Diferença desta tela; para devolver "
                                         "a venda toda, estorne a venda (o Excluir da lista de vendas oferece o "
                                         "estorno).")
                        : QStringLiteral("A correção entra no caixa aberto, com o número da venda: para devolver o "
                                         "dinheiro ao cliente, estorne a venda (o Excluir da lista de vendas oferece "
                                         "o estorno); o que falta, o cliente paga em um pagamento novo.");
    }
    Tools->Aviso(titulo, texto);
    return true;
}

// A falha de uma gravação, para o operador: a recusa do caixa (fechado em
// outra estação nesse meio) é dita como aviso, só com o motivo e o que fazer;
// o resto é erro, com o texto do banco.
void MostraFalha(const QString& titulo, const QString& frase, const std::exception& e)
{
    if (dynamic_cast<const PosComum::ECaixaNaoAberto*>(&e)) {
        Tools->Aviso(titulo, TextoErro(e));
        return;
    }
    Tools->Erro(titulo, frase + QStringLiteral("\r\nErro: ") + TextoErro(e));
}

// Uma gravação do controlador numa transação própria, repetida inteira
// quando outra estação prende uma linha dela (o caixa num fechamento, a mesma
// venda ou parcela). `passo` grava pela conexão dada e responde se a
// transação é confirmada: respondendo false, nada dela fica. Com
// `travaUnica`, o caixa travado na primeira gravação vale até o fim (uma
// trava só para o conjunto).
bool GravaNaTransacao(const std::function<bool(TQuorDB&)>& passo, bool travaUnica = false)
{
    return PosComum::RepeteNoConflito(nullptr, [&] {
        TQuorDB db;
        TTransacao transacao(db);
        std::optional<PosComum::TTravaUnica> trava;
        if (travaUnica) trava.emplace(db);
        if (!passo(db)) {
            transacao.Desfaz();
            return false;
        }
        transacao.Confirma();
        return true;
    });
}

// O que falta numa parcela ou venda, para o operador.
QString Falta(Currency aberto)
{
    return aberto > Currency() ? QStringLiteral("falta R$ %1").arg(aberto.ParaTextoBR())
                               : QStringLiteral("não falta mais nada");
}

// A restauração de um pagamento que pagaria de novo o que outro pagamento já
// quitou: o texto da recusa (vazio quando ele pode voltar). Trava a parcela do
// pagamento (quando há) e a venda, nessa ordem, na conexão dos modelos.
// - Pagamento de parcela: a parcela nunca recebe mais do que o valor dela (o
//   recebimento para no que falta), então ele só volta quando cabe no que
//   ainda falta nela.
// - Pagamento fora de parcela: a venda pode ficar paga a maior (e a diferença
//   é estornada), então ele só é recusado quando passaria do que falta na
//   venda e outro pagamento foi lançado depois dele (o que entrou no lugar).
// Um estorno ou uma linha de 0,00 que volta não paga nada.
QString RecusaRestaurarPagamento(IPagamentoModel& pagamentos, IParcelaModel& parcelas, IVendaModel& vendas,
                                 int idPagamento, int idVenda, const QString& descr)
{
    TPagamentoLido p;
    const bool lido = pagamentos.le(idPagamento, p) && !p.ATIVO;
    const bool paga = lido && !p.ESTORNO && p.VALOR > Currency();
    TParcelaAberta parcela;
    const bool daParcela = paga && p.ID_PARCELA > 0 && parcelas.travaAberta(p.ID_PARCELA, parcela);
    vendas.trava(idVenda);
    // Uma linha do estorno da venda volta enquanto cabe no que a venda
    // recebeu e ainda não voltou: depois de excluída, o resto pode ter sido
    // estornado de novo, e com ela de volta o cliente receberia duas vezes.
    if (lido && p.ESTORNO && p.VALOR < Currency()) {
        TEstornoDaVenda estorno;
        vendas.dadosEstorno(idVenda, estorno);
        if (-p.VALOR <= estorno.Resta()) return {};
        return QStringLiteral("O estorno %1 (ID %2), de R$ %3, não foi restaurado: a Venda Nº %4 recebeu R$ %5 e já "
                              "devolveu R$ %6 em outro estorno; com ele de volta, o cliente receberia duas vezes. Nada "
                              "foi alterado.\r\nSe é este o estorno que vale, exclua antes o que entrou no lugar dele "
                              "e restaure este de novo; senão, deixe-o excluído.")
            .arg(descr)
            .arg(idPagamento)
            .arg((-p.VALOR).ParaTextoBR())
            .arg(idVenda)
            .arg(estorno.Recebido.ParaTextoBR(), estorno.Estornado.ParaTextoBR());
    }
    if (!paga) return {};
    const QString fim = QStringLiteral(" Nada foi alterado.\r\nSe é este o pagamento que vale, exclua antes o que "
                                       "entrou no lugar dele e restaure este de novo; senão, deixe-o excluído.");
    QStringList quais;
    if (p.ID_PARCELA > 0) {
        if (!daParcela || !parcela.ATIVO || p.VALOR <= parcela.RESTANTE) return {};
        const Currency outros = pagamentos.recebidos(idVenda, p.ID_PARCELA, 0, quais);
        return QStringLiteral("O pagamento %1 (ID %2), de R$ %3, não foi restaurado: a parcela %4 da Venda Nº %5 já "
                              "recebeu R$ %6 em outro pagamento (%7) e %8 nela; com ele de volta, a parcela seria "
                              "recebida duas vezes.")
                   .arg(descr)
                   .arg(idPagamento)
                   .arg(p.VALOR.ParaTextoBR(), parcela.DESCR)
                   .arg(idVenda)
                   .arg(outros.ParaTextoBR(), quais.join(QStringLiteral(", ")), Falta(parcela.RESTANTE)) +
               fim;
    }
    const Currency aberto = vendas.descoberto(idVenda, false);
    if (p.VALOR <= aberto) return {};
    const Currency depois = pagamentos.recebidos(idVenda, 0, idPagamento, quais);
    if (depois <= Currency()) return {};
    return QStringLiteral("O pagamento %1 (ID %2), de R$ %3, não foi restaurado: a Venda Nº %4 recebeu R$ %5 em "
                          "pagamento lançado depois dele (%6) e %7 nela; com ele de volta, a venda seria paga duas "
                          "vezes.")
               .arg(descr)
               .arg(idPagamento)
               .arg(p.VALOR.ParaTextoBR())
               .arg(idVenda)
               .arg(depois.ParaTextoBR(), quais.join(QStringLiteral(", ")), Falta(aberto)) +
           fim;
}

// A restauração de uma parcela cujo valor já foi pago fora de parcelas: o
// texto da recusa (vazio quando ela pode voltar). Trava a parcela e a venda,
// nessa ordem. A parcela volta enquanto cabe no que falta na venda; passando
// disso com a venda paga por pagamento fora de parcela, o cliente deveria de
// novo o que já pagou.
QString RecusaRestaurarParcela(IPagamentoModel& pagamentos, IParcelaModel& parcelas, IVendaModel& vendas,
                               int idParcela, int idVenda, const QString& nome)
{
    TParcelaAberta parcela;
    const bool existe = parcelas.travaAberta(idParcela, parcela);
    vendas.trava(idVenda);
    if (!existe || parcela.ATIVO) return {};
    TEstornoDaVenda estorno;
    if (vendas.dadosEstorno(idVenda, estorno) && estorno.Devolvida)
        return QStringLiteral("A parcela %1 (ID %2) não foi restaurada: a Venda Nº %3 foi ESTORNADA inteira, e o "
                              "estorno cancelou o que estava em aberto nela. Nada foi alterado.\r\nPara cobrar "
                              "de novo, lance uma venda nova.")
            .arg(nome)
            .arg(idParcela)
            .arg(idVenda);
    const Currency aberto = vendas.descoberto(idVenda, false);
    if (parcela.VALOR <= aberto) return {};
    QStringList quais;
    const Currency fora = pagamentos.recebidos(idVenda, 0, 0, quais);
    if (fora <= Currency()) return {};
    return QStringLiteral("A parcela %1 (ID %2), de R$ %3, não foi restaurada: a Venda Nº %4 recebeu R$ %5 fora de "
                          "parcelas (%6) e %7 nela; com a parcela de volta, o cliente deveria de novo o que já pagou. "
                          "Nada foi alterado.\r\nSe é a parcela que vale, exclua antes o pagamento que entrou no "
                          "lugar dela e restaure a parcela de novo; senão, deixe-a excluída.")
        .arg(nome)
        .arg(idParcela)
        .arg(parcela.VALOR.ParaTextoBR())
        .arg(idVenda)
        .arg(fora.ParaTextoBR(), quais.join(QStringLiteral(", ")), Falta(aberto));
}

} // namespace

QList<Currency> DivideParcelas(Currency valor, int n)
{
    QList<Currency> r;
    if (n < 1) return r;
    const int64_t centavos = valor.ArredondaPar(2).Bruto() / 100;
    const int64_t base = centavos / n;
    const int64_t resto = centavos - base * n;
    for (int i = 1; i <= n; ++i) r << Currency::DeBruto((base + (i <= resto ? 1 : 0)) * 100);
    return r;
}

bool TVendaController::FecharVenda(int idCliente, int idTipoVenda, const QList<TPagamentoFechamento>& pagamentos,
                                   const QList<TParcelaFechamento>& parcelas, int& idVenda,
                                   const TNaTransacaoDaVenda& naTransacao)
{
    idVenda = 0;
    const QString titulo = QStringLiteral("Fechar Venda");
    const int pdv = Config->GetTerminal();
    const int usuario = Config->GetUsuarioID();

    // O caixa aberto é conferido já na transação da venda (read committed:
    // vê o mesmo que uma leitura à parte logo antes), sem outra transação.
    // A venda que segue direto para a gravação já acha o caixa travado (a
    // trava da venda inteira, abaixo); a que passa pela conferência de
    // crédito só o procura, e a trava vem na transação que grava.
    TQuorDB db;
    bool travado = false;
    const int caixa = CaixaAbertoDoPDVNaTransacao(db, pdv, idCliente > 1 ? nullptr : &travado);
    if (caixa == 0) {
        DesfazTransacao(db);
        AvisaSemCaixa(titulo, QStringLiteral("fechar a venda"), pdv);
        return false;
    }
    // Item gravado fora dos limites de valor (banco de antes deles): o total
    // dele não tem conta no banco, e a venda não pode levá-lo. A conferência
    // de crédito (abaixo) soma o carrinho, e ela vem antes; sem ela, é feita
    // na leitura do carrinho, já na transação da venda.
    const QString foraDoLimite = QStringLiteral(
        "O carrinho tem item com preço ou quantidade fora do limite, e o total dele não pode ser calculado.\r\n"
        "Exclua esse item (F3 - Excluir Item) ou limpe a venda (F4) e lance de novo com o valor certo. Nada foi "
        "gravado.");
    if (idCliente > 1 && NovoCaixaItemModel()->DefinirConexao(&db).ItensForaDoLimitePDV(pdv) > 0) {
        DesfazTransacao(db);
        Tools->Aviso(titulo, foraDoLimite);
        return false;
    }

    // Só a venda a prazo de um cliente identificado passa pela conferência
    // de crédito (para as outras ela aceita sem olhar o carrinho); ela pode
    // parar num aviso, e a transação da venda não fica aberta esperando.
    if (idCliente > 1) {
        DesfazTransacao(db);
        Currency pago;
        for (const TPagamentoFechamento& p : pagamentos) pago += p.VALOR;
        if (!VerificaCredito(idCliente, titulo, NovoCaixaItemModel()->TotalPDV(pdv) - pago)) return false;
    }

    // Da inclusão da venda ao carrinho vazio, uma transação só: uma falha no
    // meio não deixa venda pela metade, e tentar de novo não faz outra venda.
    // O trabalho a mais vai na mesma transação; falhando, ela volta inteira
    // e a venda é gravada de novo sem ele.
    int id = 0;
    TNaTransacaoDaVenda extra = naTransacao;
    TEsperaConflito espera;
    try {
        for (bool denovo = true; denovo;) {
            denovo = false;
            try {
                TTransacao transacao(db);
                // O caixa fica travado (uma vez, para a venda inteira: a venda,
                // as parcelas e os pagamentos dela passam pela mesma trava) até a
                // confirmação: um fechamento em outra estação espera esta venda e
                // a soma, ou esta encontra o caixa fechado e não grava nada.
                PosComum::TTravaUnica travaUnica(db);
                // A trava da procura vale só na transação em que foi pega (a
                // primeira tentativa); a repetição trava de novo.
                if (std::exchange(travado, false)) PosComum::LembraCaixaTravado(db, caixa);
                PosComum::TCaixaFechado fechado;
                if (!PosComum::TravaCaixa(db, caixa, &fechado)) {
                    transacao.Desfaz();
                    Tools->Aviso(titulo, PosComum::TextoCaixaNaoAberto(
                                             caixa, fechado,
                                             QStringLiteral("a venda não foi gravada, e o carrinho continua como "
                                                            "estava")));
                    return false;
                }
                // O carrinho é lido na própria transação da venda: vazio (já
                // fechado, aqui ou em outra estação) não vira venda, e os
                // pagamentos têm de fechar com o total que vai ser gravado.
                Currency total;
                int fora = 0;
                const int itens = NovoCaixaItemModel()->DefinirConexao(&db).ItensPDV(pdv, &total, &fora);
                if (fora > 0) {
                    transacao.Desfaz();
                    Tools->Aviso(titulo, foraDoLimite);
                    return false;
                }
                if (itens == 0) {
                    transacao.Desfaz();
                    Tools->Aviso(titulo, QStringLiteral("O carrinho deste terminal está vazio: não há venda para fechar.\r\n"
                                                        "Se a venda já foi fechada, ela está na lista de vendas."));
                    return false;
                }
                Currency recebido;
                for (const TPagamentoFechamento& p : pagamentos) recebido += p.VALOR.ArredondaCasas(2);
                for (const TParcelaFechamento& p : parcelas) recebido += p.VALOR.ArredondaCasas(2);
                // Na consignada o que não foi pago fica consignado; nas outras os
                // pagamentos e as parcelas somam exatamente o total.
                const bool confere = idTipoVenda == TiposVenda::Consignada ? recebido <= total : recebido == total;
                if (!confere) {
                    transacao.Desfaz();
                    Tools->Aviso(titulo, QStringLiteral("Os pagamentos e parcelas somam R$ %1, mas o total do carrinho é "
                                                        "R$ %2.\r\nNada foi gravado: confira os itens e os pagamentos e "
                                                        "feche a venda de novo.")
                                             .arg(recebido.ParaTextoBR(), total.ParaTextoBR()));
                    return false;
                }
                if (!NovoVendaModel()->DefinirConexao(&db).grava(idCliente, usuario, idTipoVenda, caixa, id)) return false;
                NovoVendaItemModel()->DefinirConexao(&db).gravaDoCarrinho(id, pdv);
                for (const TPagamentoFechamento& p : pagamentos) {
                    int idPag = 0;
                    NovoPagamentoModel()->DefinirConexao(&db).grava(id, caixa, p.ID_FORMA_PAGAMENTO, usuario, p.ID_BANDEIRA,
                                                                   p.VALOR, p.TROCO, p.IDENTIFICACAO, idPag);
                }
                for (const TParcelaFechamento& p : parcelas) {
                    int idParc = 0;
                    NovoParcelaModel()->DefinirConexao(&db).grava(id, idCliente, usuario, p.PARCELA, p.VALOR, p.VENCIMENTO,
                                                                 idParc);
                }
                if (idTipoVenda == TiposVenda::Consignada) {
                    int idPag = 0;
                    NovoPagamentoModel()->DefinirConexao(&db).grava(id, caixa, FormasPagamento::SemPagamento, usuario, 0,
                                                                   Currency(), Currency(), QStringLiteral("CONSIGNADA"),
                                                                   idPag);
                }
                NovoVendaModel()->DefinirConexao(&db).reanalisa(id);
                // Outra estação esvaziou o mesmo carrinho no meio: esta venda não vale.
                if (NovoCaixaItemModel()->DefinirConexao(&db).esvaziaPDV(pdv) != itens)
                    throw std::runtime_error("o carrinho mudou durante o fechamento (fechado em outra estação?)");
                if (extra) {
                    bool feito = false;
                    try {
                        feito = extra(db, id);
                    } catch (const std::exception& e) {
                        // Conflito com outra estação: o fechamento inteiro é
                        // repetido (abaixo). Outra falha, quem pediu guarda e
                        // mostra; a venda segue.
                        if (TQuorDB::ConflitoDeBloqueio(e)) throw;
                    }
                    if (!feito) {
                        transacao.Desfaz();
                        extra = {};
                        id = 0;
                        denovo = true;
                        continue;
                    }
                }
                transacao.Confirma();
            } catch (const std::exception& e) {
                // Outra estação com uma linha presa (o contador da nota, o
                // estoque): a transação inteira já voltou ao sair do escopo, e
                // o fechamento começa de novo pelo carrinho. Passado o prazo
                // com o trabalho a mais, a venda fecha sem ele (a nota sai
                // depois, na transação própria); sem ele, a falha sobe.
                if (!TQuorDB::ConflitoDeBloqueio(e)) throw;
                if (espera.NoPrazo()) {
                    espera.Pausa();
                } else {
                    if (!extra) throw;
                    extra = {};
                    espera = TEsperaConflito();
                }
                id = 0;
                denovo = true;
            }
        }
    } catch (const std::exception& e) {
        MostraFalha(titulo, QStringLiteral("Não foi possível fechar a venda. Nenhum dado foi mantido."), e);
        return false;
    }
    idVenda = id;
    return true;
}

bool FechaVendaComNF(IVendaController& vendas, int idCliente, int idTipoVenda,
                     const QList<TPagamentoFechamento>& pagamentos, const QList<TParcelaFechamento>& parcelas,
                     const TNFDoFechamento& nf, int& idVenda, bool& nfEmitida)
{
    idVenda = 0;
    nfEmitida = false;
    const int modelo = nf.Modelo == 65 || nf.Modelo == 55 ? nf.Modelo : 0;
    std::shared_ptr<INFController> controlador;
    if (modelo != 0 && !nf.Emite) controlador = nf.Controlador ? nf.Controlador : NovoNFController();
    // A NF da venda nasce na transação que fecha a venda: as duas são
    // confirmadas juntas (quando a nota não pode ser gerada, a venda fecha
    // sem ela e o erro aparece depois).
    // Na NFC-e, o consumidor é perguntado antes: nenhuma janela espera com a
    // transação da venda aberta, e a nota já nasce com a resposta.
    QString documento = nf.Documento;
    if (controlador && modelo == 65) controlador->PerguntaConsumidorDaVenda(idCliente, documento);
    TNaTransacaoDaVenda naTransacao;
    if (controlador)
        naTransacao = [&controlador, idCliente, modelo, &documento](TQuorDB& db, int id) {
            return controlador->GeraDaVendaNaTransacao(db, id, idCliente, modelo, documento);
        };
    int venda = 0;
    if (!vendas.FecharVenda(idCliente, idTipoVenda, pagamentos, parcelas, venda, naTransacao)) return false;
    idVenda = venda;
    // Daqui em diante a venda está gravada: o que falhar depois (o carnê, a
    // nota) é dito junto com isso, nunca como um erro da venda.
    try {
        if (nf.DepoisDaVenda) nf.DepoisDaVenda(venda);
        if (modelo == 0) return true;
        nfEmitida =
            nf.Emite ? nf.Emite(venda, modelo, nf.Documento) : controlador->EmiteDaVenda(venda, modelo, documento);
    } catch (const std::exception& e) {
        Tools->Erro(QStringLiteral("Fechar Venda"),
                    QStringLiteral("A venda nº %1 está GRAVADA, mas o que vinha depois dela não terminou%2.\r\n"
                                   "Confira a nota da venda na lista de vendas.\r\nErro: %3")
                        .arg(venda)
                        .arg(modelo == 0 ? QString() : QStringLiteral(" (a NF dela pode não ter saído)"), TextoErro(e)));
    }
    return true;
}

bool TVendaController::VerificaCredito(int idCliente, const QString& titulo, Currency valor)
{
    if (idCliente <= 1 || valor <= Currency()) return true;
    if (Config->GetBloqueiaAtraso()) {
        const int dias = NovoParcelaModel()->diasAtraso(idCliente);
        if (dias > ToleranciaAtraso) {
            Tools->Aviso(titulo, QStringLiteral("O cliente tem parcela vencida há %1 dias (o tolerado são %2).\r\n"
                                                "Crédito bloqueado até a regularização.")
                                     .arg(dias)
                                     .arg(ToleranciaAtraso));
            return false;
        }
    }
    auto cliente = NovoClienteModel()->find(idCliente);
    if (!cliente || cliente->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("O cliente desta venda está inativo (ou não existe mais no cadastro).\r\n"
                                            "Reative o cadastro para poder aumentar o que ele deve."));
        return false;
    }
    const Currency limite = cliente->GetLIMITE();
    if (limite <= Currency()) return true;
    Currency total, pago;
    NovoVendaModel()->resumoCliente(idCliente, total, pago);
    Currency divida = total - pago;
    if (divida < Currency()) divida = Currency();
    if (divida + valor > limite) {
        Tools->Aviso(titulo, QStringLiteral("Operação acima do limite de crédito de %1.\r\n\r\n"
                                            "Limite do cliente: R$ %2\r\n"
                                            "Dívida atual:      R$ %3\r\n"
                                            "Esta operação:     R$ %4\r\n"
                                            "Ficaria em:        R$ %5")
                                 .arg(cliente->GetNOME(), limite.ParaTextoBR(), divida.ParaTextoBR(), valor.ParaTextoBR(),
                                      (divida + valor).ParaTextoBR()));
        return false;
    }
    return true;
}

bool TVendaController::ReceberParcelas(const QList<TParcelaReceber>& parcelas, int idForma, int idBandeira,
                                       Currency valorRecebido, const QString& descr, Currency& troco)
{
    troco = Currency();
    const QString titulo = QStringLiteral("Receber Parcelas");
    const int caixa = CaixaAberto(titulo, QStringLiteral("receber"));
    if (caixa == 0) return false;
    Currency devido;
    for (const TParcelaReceber& p : parcelas)
        if (p.SEL == QLatin1String("X") && p.RESTANTE > Currency()) devido += p.TOTAL;
    if (devido <= Currency()) return false;
    Currency trocoTotal = valorRecebido - devido;
    if (trocoTotal < Currency()) trocoTotal = Currency();
    const int usuario = Config->GetUsuarioID();
    // As parcelas marcadas que receberam no banco depois que a grade foi lida
    // (outra estação recebeu, ou excluiu a parcela): o recebimento é recusado
    // inteiro, com o que aconteceu a cada uma.
    QStringList mudaram;
    try {
        // Os pagamentos das parcelas e a situação das vendas delas, numa
        // transação só, com o caixa travado do primeiro pagamento ao fim: ou o
        // recebimento entra inteiro, ou nada dele (um fechamento do caixa em
        // outra estação no meio faz o recebimento ser repetido inteiro).
        GravaNaTransacao([&](TQuorDB& db) {
            auto pagamentos = NovoPagamentoModel();
            pagamentos->DefinirConexao(&db);
            auto vendas = NovoVendaModel();
            vendas->DefinirConexao(&db);
            auto modeloParcelas = NovoParcelaModel();
            modeloParcelas->DefinirConexao(&db);
            mudaram.clear();
            // Cada parcela marcada fica travada até o fim, e o que falta nela é
            // lido do banco: outra estação que recebe a mesma parcela ao mesmo
            // tempo espera esta transação (ou esta espera a dela) e encontra o
            // que ficou. O que a grade mostrou tem de estar em aberto ainda.
            for (const TParcelaReceber& p : parcelas) {
                if (p.SEL != QLatin1String("X") || p.RESTANTE <= Currency()) continue;
                TParcelaAberta agora;
                if (!modeloParcelas->travaAberta(p.ID, agora)) {
                    mudaram << QStringLiteral("A parcela (ID %1) da Venda Nº %2 não existe mais.").arg(p.ID).arg(p.ID_VENDA);
                    continue;
                }
                // Falta mais do que a grade mostrou (um pagamento dela foi
                // excluído nesse meio): o que a grade mostrou ainda está em
                // aberto, e é o que o operador cobrou.
                if (agora.RESTANTE >= p.RESTANTE && agora.ATIVO) continue;
                const QString nome = QStringLiteral("A parcela %1 da Venda Nº %2").arg(agora.DESCR).arg(agora.ID_VENDA);
                if (!agora.ATIVO)
                    mudaram << nome + QStringLiteral(" foi excluída.");
                else if (agora.RESTANTE <= Currency())
                    mudaram << nome + QStringLiteral(" já foi RECEBIDA: R$ %1 entraram nela depois que a lista foi "
                                                     "lida, e não falta mais nada.")
                                          .arg((p.RESTANTE - agora.RESTANTE).ParaTextoBR());
                else
                    mudaram << nome + QStringLiteral(" já recebeu R$ %1 depois que a lista foi lida: falta R$ %2, "
                                                     "não R$ %3.")
                                          .arg((p.RESTANTE - agora.RESTANTE).ParaTextoBR(), agora.RESTANTE.ParaTextoBR(),
                                               p.RESTANTE.ParaTextoBR());
            }
            if (!mudaram.isEmpty()) {
                return false;
            }
            Currency disponivel = valorRecebido - trocoTotal;
            QList<int> vendasRecebidas;
            for (const TParcelaReceber& p : parcelas) {
                if (disponivel <= Currency()) break;
                if (p.SEL != QLatin1String("X") || p.RESTANTE <= Currency()) continue;
                Currency principal, multa, juros;
                if (disponivel >= p.TOTAL) {
                    principal = p.RESTANTE;
                    multa = p.MULTA;
                    juros = p.JUROS;
                    disponivel -= p.TOTAL;
                } else {
                    // Proporção exata: (parcela × disponível / total) com 2 casas.
                    auto proporcional = [&](Currency v) {
                        const __int128 num = __int128(v.Bruto()) * disponivel.Bruto();
                        const __int128 den = __int128(p.TOTAL.Bruto()) * 100;
                        __int128 a = num < 0 ? -num : num;
                        __int128 q = a / den;
                        if ((a % den) * 2 >= den) ++q;
                        return Currency::DeBruto(int64_t(num < 0 ? -q : q) * 100);
                    };
                    multa = proporcional(p.MULTA);
                    juros = proporcional(p.JUROS);
                    principal = disponivel - multa - juros;
                    if (principal < Currency()) {
                        juros += principal;
                        principal = Currency();
                    }
                    disponivel = Currency();
                }
                const Currency trocoLinha = disponivel.EhZero() ? trocoTotal : Currency();
                int idPag = 0;
                pagamentos->recebeParcela(p.ID_VENDA, caixa, idForma, usuario, idBandeira, p.ID, principal, multa,
                                          juros, trocoLinha, descr, idPag);
                if (!vendasRecebidas.contains(p.ID_VENDA)) vendasRecebidas << p.ID_VENDA;
            }
            for (int venda : vendasRecebidas) vendas->reanalisa(venda);
            return true;
        }, true);
    } catch (const std::exception& e) {
        troco = Currency();
        MostraFalha(titulo, QStringLiteral("Não foi possível registrar o recebimento: nenhum pagamento foi gravado, e "
                                           "as parcelas continuam em aberto.\r\nCorrija o que o erro abaixo aponta e "
                                           "receba de novo."),
                    e);
        return false;
    }
    if (!mudaram.isEmpty()) {
        Tools->Aviso(titulo, mudaram.join(QStringLiteral("\r\n")) +
                                 QStringLiteral("\r\nOutra estação mexeu nesta(s) parcela(s) enquanto a lista estava "
                                                "aberta. Nenhum pagamento foi gravado e nada foi cobrado a mais: "
                                                "confira na lista, lida de novo, o que ainda falta e receba de novo."));
        return false;
    }
    troco = trocoTotal;
    return true;
}

bool TVendaController::ExcluirRestaurarParcela(int idParcela, int idVenda, bool excluir, const QString& parcela,
                                               Currency valor, const QString& justificativa)
{
    try {
        // A parcela e a situação da venda mudam juntas, numa transação só.
        bool mudou = false;
        QString recusa;
        GravaNaTransacao([&](TQuorDB& db) {
            auto parcelas = NovoParcelaModel();
            parcelas->DefinirConexao(&db);
            auto vendas = NovoVendaModel();
            vendas->DefinirConexao(&db);
            // A parcela e a venda ficam travadas (na ordem do recebimento de
            // parcelas) antes de ler o que falta na venda: a parcela que volta
            // não cobra de novo o que um pagamento fora de parcela já quitou.
            recusa = excluir ? QString()
                             : RecusaRestaurarParcela(NovoPagamentoModel()->DefinirConexao(&db), *parcelas, *vendas,
                                                      idParcela, idVenda, parcela);
            if (!recusa.isEmpty()) {
                return false;
            }
            mudou = parcelas->ativo(idParcela, !excluir);
            if (!mudou) return false;
            vendas->reanalisa(idVenda);
            return true;
        });
        if (!recusa.isEmpty()) {
            Tools->Aviso(QStringLiteral("Restaurar Parcela"), recusa);
            return false;
        }
        if (!mudou) {
            AvisaNadaMudou(excluir ? QStringLiteral("Excluir Parcela") : QStringLiteral("Restaurar Parcela"),
                           QStringLiteral("A parcela %1 (ID %2)").arg(parcela).arg(idParcela), excluir, false);
            return false;
        }
        Audita(QStringLiteral("PARCELAS"), QStringLiteral("ATIVO"), SimNao(excluir), SimNao(!excluir),
               QStringLiteral("%1 da parcela %2 (ID %3) da Venda Nº %4, valor R$ %5 - Justificativa: %6")
                   .arg(excluir ? QStringLiteral("EXCLUSÃO") : QStringLiteral("RESTAURAÇÃO"), parcela)
                   .arg(idParcela)
                   .arg(idVenda)
                   .arg(valor.ParaTextoBR(), justificativa));
        return true;
    } catch (const std::exception& e) {
        Tools->Erro(excluir ? QStringLiteral("Excluir Parcela") : QStringLiteral("Restaurar Parcela"),
                    QStringLiteral("Não foi possível concluir a operação: nada foi alterado.\r\nErro: ") + TextoErro(e));
        return false;
    }
}

bool TVendaController::CriarParcelas(int idVenda, int quantidade, const QDate& primeiroVencimento)
{
    if (idVenda <= 0 || quantidade < 1) return false;
    const QString titulo = QStringLiteral("Criar Parcelas");
    const int usuario = Config->GetUsuarioID();
    enum class TFim { Feito, SemValor, SemVenda };
    TFim fim = TFim::Feito;
    Currency total;
    try {
        // As parcelas da venda e a situação dela, numa transação só: ou todas
        // ficam, ou nenhuma (e a venda como estava). Tirar a linha de 0,00 da
        // consignada trava o caixa dela; com o caixa preso por um fechamento
        // em outra estação, o conjunto é repetido inteiro depois dele (e, com
        // o caixa já fechado, a linha fica lá).
        GravaNaTransacao([&](TQuorDB& db) {
            auto vendas = NovoVendaModel();
            vendas->DefinirConexao(&db);
            total = Currency();
            // A situação é refeita antes de ler o valor sem parcela: a linha
            // da venda fica presa até o fim, e as parcelas criadas ao mesmo
            // tempo em outra estação esperam estas e leem o que sobrou.
            vendas->reanalisa(idVenda);
            const Currency valor = vendas->descoberto(idVenda, false);
            if (valor <= Currency()) {
                fim = TFim::SemValor;
                return false;
            }
            std::shared_ptr<ICliente> cliente;
            Currency v, p;
            if (!vendas->resumo(idVenda, cliente, v, p)) {
                fim = TFim::SemVenda;
                return false;
            }
            const QList<Currency> partes = DivideParcelas(valor, quantidade);
            auto parcelas = NovoParcelaModel();
            parcelas->DefinirConexao(&db);
            for (int i = 1; i <= quantidade; ++i) {
                int id = 0;
                parcelas->grava(idVenda, cliente->GetID(), usuario, QStringLiteral("%1/%2").arg(i).arg(quantidade),
                                partes[i - 1], primeiroVencimento.addMonths(i - 1), id);
                total += partes[i - 1];
            }
            vendas->reanalisa(idVenda);
            fim = TFim::Feito;
            return true;
        }, true);
    } catch (const std::exception& e) {
        MostraFalha(titulo, QStringLiteral("Não foi possível criar as parcelas: nenhuma foi gravada, e a venda "
                                           "continua como estava.\r\nCorrija o que o erro abaixo aponta e crie as "
                                           "parcelas de novo."),
                    e);
        return false;
    }
    if (fim == TFim::SemValor) {
        Tools->Aviso(titulo, QStringLiteral("A venda não possui valor sem parcela a parcelar."));
        return false;
    }
    if (fim == TFim::SemVenda) {
        Tools->Aviso(titulo, QStringLiteral("Venda não encontrada!"));
        return false;
    }
    Audita(QStringLiteral("PARCELAS"), QStringLiteral("CRIAÇÃO"), Travessao, QStringLiteral("%1x").arg(quantidade),
           QStringLiteral("CRIAÇÃO de %1 parcela(s) na Venda Nº %2, total R$ %3, 1º vencimento %4")
               .arg(quantidade)
               .arg(idVenda)
               .arg(total.ParaTextoBR(), primeiroVencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    return true;
}

bool TVendaController::AdicionarPagamento(int idVenda, int idForma, int idBandeira, Currency valor, Currency troco,
                                          const QString& descr, std::optional<Currency> abertoLido)
{
    if (idVenda <= 0 || valor <= Currency()) return false;
    const QString titulo = QStringLiteral("Adicionar Pagamento");
    const int caixa = CaixaAberto(titulo, QStringLiteral("registrar"));
    if (caixa == 0) return false;
    bool mudou = false;
    Currency aberto;
    try {
        // O pagamento e a situação da venda, numa transação só (o caixa fica
        // travado do pagamento ao fim). A venda fica travada antes de ler o
        // que falta nela: outro pagamento, estorno ou parcela da mesma venda
        // em outra estação espera este (ou este espera o dela) e lê o que ficou.
        GravaNaTransacao([&](TQuorDB& db) {
            auto vendas = NovoVendaModel();
            vendas->DefinirConexao(&db);
            vendas->trava(idVenda);
            aberto = vendas->descoberto(idVenda, false);
            // Falta menos do que a tela leu: o que ela mostrou já foi pago (em
            // parte ou todo). Faltando mais, o que a tela mostrou ainda está em
            // aberto.
            mudou = abertoLido && aberto < *abertoLido;
            if (mudou) {
                return false;
            }
            int id = 0;
            NovoPagamentoModel()->DefinirConexao(&db).grava(idVenda, caixa, idForma, Config->GetUsuarioID(), idBandeira,
                                                           valor, troco, descr, id);
            vendas->reanalisa(idVenda);
            return true;
        });
    } catch (const std::exception& e) {
        MostraFalha(titulo, QStringLiteral("Não foi possível registrar o pagamento. Nada foi gravado."), e);
        return false;
    }
    if (mudou) {
        Tools->Aviso(titulo, QStringLiteral("A Venda Nº %1 mudou depois que a tela foi lida: faltavam R$ %2 e agora %3 "
                                            "(outra estação registrou um pagamento ou parcelas nela).\r\n"
                                            "Nenhum pagamento foi gravado e nada foi cobrado a mais: confira na tela, "
                                            "lida de novo, o que ainda falta e registre de novo.")
                                 .arg(idVenda)
                                 .arg(abertoLido->ParaTextoBR(),
                                      aberto > Currency() ? QStringLiteral("faltam R$ %1").arg(aberto.ParaTextoBR())
                                                          : QStringLiteral("não falta nada")));
        return false;
    }
    return true;
}

bool TVendaController::EstornarPagamento(int idVenda, int idForma, int idBandeira, Currency valor,
                                         const QString& justificativa)
{
    if (idVenda <= 0 || valor <= Currency()) return false;
    const QString titulo = QStringLiteral("Estornar Pagamento");
    const int caixa = CaixaAberto(titulo, QStringLiteral("estornar"));
    if (caixa == 0) return false;
    enum class TFim { Feito, SemAMaior, Passou };
    TFim fim = TFim::Feito;
    Currency aMaior;
    try {
        // O estorno e a situação da venda, numa transação só. A venda fica
        // travada antes de ler o pago a maior: um estorno (ou um pagamento) da
        // mesma venda ao mesmo tempo em outra estação espera este e lê o que
        // ficou, e a mesma diferença nunca é devolvida duas vezes.
        GravaNaTransacao([&](TQuorDB& db) {
            auto vendas = NovoVendaModel();
            vendas->DefinirConexao(&db);
            vendas->trava(idVenda);
            aMaior = -vendas->descoberto(idVenda, false);
            fim = aMaior <= Currency() ? TFim::SemAMaior : valor > aMaior ? TFim::Passou : TFim::Feito;
            if (fim != TFim::Feito) {
                return false;
            }
            int id = 0;
            NovoPagamentoModel()->DefinirConexao(&db).grava(idVenda, caixa, idForma, Config->GetUsuarioID(), idBandeira,
                                                           -valor, Currency(),
                                                           QStringLiteral("ESTORNO \u2014 ") + justificativa, id);
            vendas->reanalisa(idVenda);
            return true;
        });
    } catch (const std::exception& e) {
        MostraFalha(titulo, QStringLiteral("Não foi possível registrar o estorno. Nada foi gravado."), e);
        return false;
    }
    if (fim == TFim::SemAMaior) {
        Tools->Aviso(titulo, QStringLiteral("A venda não possui pagamento a maior para estornar.\r\nNada foi gravado "
                                            "(outra estação pode ter estornado a diferença depois que a tela foi "
                                            "lida): confira na tela, lida de novo, a situação atual."));
        return false;
    }
    if (fim == TFim::Passou) {
        Tools->Aviso(titulo, QStringLiteral("O valor do estorno (R$ ") + valor.ParaTextoBR() +
                                 QStringLiteral(") excede o pago a maior (R$ ") + aMaior.ParaTextoBR() +
                                 QStringLiteral(")."));
        return false;
    }
    Audita(QStringLiteral("PAGAMENTOS"), QStringLiteral("ESTORNO"), Travessao, QStringLiteral("R$ ") + valor.ParaTextoBR(),
           QStringLiteral("ESTORNO de R$ %1 na Venda Nº %2 - Justificativa: %3")
               .arg(valor.ParaTextoBR())
               .arg(idVenda)
               .arg(justificativa));
    return true;
}

bool TVendaController::PodeExcluirRestaurarPagamento(int idPagamento, int idVenda, bool excluir, const QString& descr)
{
    const QString titulo = excluir ? QStringLiteral("Excluir Pagamento") : QStringLiteral("Restaurar Pagamento");
    const TPedidoVenda pedido = excluir ? TPedidoVenda::ExcluirPagamento : TPedidoVenda::RestaurarPagamento;
    try {
        auto vendas = NovoVendaModel();
        return !AvisaRecusa(FatosDaVenda(*vendas, idPagamento, idVenda, pedido), idPagamento, idVenda, descr, titulo,
                            pedido);
    } catch (const std::exception& e) {
        Tools->Erro(titulo, QStringLiteral("Não foi possível concluir a operação.\r\nErro: ") + TextoErro(e));
        return false;
    }
}

bool TVendaController::PodeExcluirRestaurarVenda(int idVenda, bool excluir)
{
    const QString titulo = excluir ? QStringLiteral("Excluir Venda") : QStringLiteral("Restaurar Venda");
    const TPedidoVenda pedido = excluir ? TPedidoVenda::ExcluirVenda : TPedidoVenda::RestaurarVenda;
    try {
        auto modelo = NovoVendaModel();
        const TFatosDaVenda fatos = FatosDaVenda(*modelo, 0, idVenda, pedido);
        // A nota passou do prazo de cancelamento: a venda fica, e o que
        // funciona é o estorno dela no caixa aberto, oferecido aqui.
        if (excluir && NotaForaDoPrazo(fatos.Nota)) {
            OfereceEstorno(idVenda, titulo);
            return false;
        }
        if (AvisaRecusa(fatos, 0, idVenda, QString(), titulo, pedido)) return false;
        // A venda de caixa fechado sem nota em vigor não é excluída: o que
        // funciona é o estorno dela no caixa aberto, oferecido aqui.
        if (excluir && fatos.Caixa.Fechado()) {
            OfereceEstorno(idVenda, titulo);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Tools->Erro(titulo, QStringLiteral("Não foi possível concluir a operação.\r\nErro: ") + TextoErro(e));
        return false;
    }
}

bool TVendaController::ExcluirRestaurarPagamento(int idPagamento, int idVenda, bool excluir, const QString& descr,
                                                 Currency valor, const QString& justificativa)
{
    const QString titulo = excluir ? QStringLiteral("Excluir Pagamento") : QStringLiteral("Restaurar Pagamento");
    try {
        // O pagamento de uma venda com nota autorizada (ou transmitindo) fica
        // como está, como a própria venda: o caixa não pode perder nem ganhar
        // um valor diferente do que a nota declarou à SEFAZ. O pagamento de
        // um caixa fechado também: o fechamento conferiu aquele valor.
        if (!PodeExcluirRestaurarPagamento(idPagamento, idVenda, excluir, descr)) return false;
        // O pagamento e a situação da venda mudam juntos, numa transação só.
        // Na restauração, a parcela do pagamento e a venda ficam travadas (na
        // ordem do recebimento de parcelas) antes de ler o que falta nelas: o
        // que outro pagamento já quitou depois da exclusão não é pago de novo.
        bool mudou = false;
        QString recusa;
        GravaNaTransacao([&](TQuorDB& db) {
            auto pagamentos = NovoPagamentoModel();
            pagamentos->DefinirConexao(&db);
            auto vendas = NovoVendaModel();
            vendas->DefinirConexao(&db);
            recusa = excluir ? QString()
                             : RecusaRestaurarPagamento(*pagamentos, NovoParcelaModel()->DefinirConexao(&db), *vendas,
                                                        idPagamento, idVenda, descr);
            if (!recusa.isEmpty()) {
                return false;
            }
            if (excluir) vendas->trava(idVenda);
            // O modelo confere a nota e o caixa de novo na gravação.
            mudou = pagamentos->ativo(idPagamento, !excluir);
            if (!mudou) {
                return false;
            }
            vendas->reanalisa(idVenda);
            return true;
        });
        if (!recusa.isEmpty()) {
            Tools->Aviso(titulo, recusa);
            return false;
        }
        if (!mudou) {
            // A nota pode ter sido autorizada (ou o caixa fechado) entre a
            // conferência e a gravação.
            if (!PodeExcluirRestaurarPagamento(idPagamento, idVenda, excluir, descr)) return false;
            AvisaNadaMudou(titulo, QStringLiteral("O pagamento %1 (ID %2)").arg(descr).arg(idPagamento), excluir, true);
            return false;
        }
        Audita(QStringLiteral("PAGAMENTOS"), QStringLiteral("ATIVO"), SimNao(excluir), SimNao(!excluir),
               QStringLiteral("%1 do pagamento %2 (ID %3) da Venda Nº %4, valor R$ %5 - Justificativa: %6")
                   .arg(excluir ? QStringLiteral("EXCLUSÃO") : QStringLiteral("RESTAURAÇÃO"), descr)
                   .arg(idPagamento)
                   .arg(idVenda)
                   .arg(valor.ParaTextoBR(), justificativa));
        return true;
    } catch (const std::exception& e) {
        Tools->Erro(titulo, QStringLiteral("Não foi possível concluir a operação.\r\nErro: ") + TextoErro(e));
        return false;
    }
}

bool TVendaController::ExcluirRestaurarVenda(int idVenda, bool excluir, const QString& cliente, Currency valor,
                                             const QString& justificativa)
{
    const QString titulo = excluir ? QStringLiteral("Excluir Venda") : QStringLiteral("Restaurar Venda");
    try {
        if (!PodeExcluirRestaurarVenda(idVenda, excluir)) return false;
        // O modelo confere de novo na gravação.
        if (!NovoVendaModel()->ativo(idVenda, !excluir)) {
            // A nota pode ter sido autorizada (ou o caixa fechado) entre a
            // conferência e a gravação.
            if (!PodeExcluirRestaurarVenda(idVenda, excluir)) return false;
            AvisaNadaMudou(titulo, QStringLiteral("A Venda Nº %1").arg(idVenda), excluir, false);
            return false;
        }
        Audita(QStringLiteral("VENDAS"), QStringLiteral("ATIVO"), SimNao(excluir), SimNao(!excluir),
               QStringLiteral("%1 da Venda Nº %2 de %3, valor R$ %4 - Justificativa: %5")
                   .arg(excluir ? QStringLiteral("EXCLUSÃO") : QStringLiteral("RESTAURAÇÃO"))
                   .arg(idVenda)
                   .arg(cliente, valor.ParaTextoBR(), justificativa));
        return true;
    } catch (const std::exception& e) {
        Tools->Erro(titulo, QStringLiteral("Não foi possível concluir a operação.\r\nErro: ") + TextoErro(e));
        return false;
    }
}

bool TVendaController::PodeLancarNoCaixa(const QString& titulo, const QString& acao)
{
    try {
        return CaixaAberto(titulo, acao) > 0;
    } catch (const std::exception& e) {
        MostraFalha(titulo, QStringLiteral("Não foi possível conferir o caixa do terminal."), e);
        return false;
    }
}

namespace {

// As formas em que valor volta ao cliente, cada uma na sua, na ordem delas.
QList<TEstornoForma> NasSuasFormas(const TEstornoDaVenda& dados, Currency valor)
{
    QList<TEstornoForma> formas;
    for (const TFormaEstornavel& f : dados.Formas) {
        if (valor <= Currency()) break;
        const Currency parte = f.Resta() < valor ? f.Resta() : valor;
        if (parte <= Currency()) continue;
        formas << TEstornoForma{f.Forma, f.Bandeira, parte};
        valor -= parte;
    }
    // O que sobra (um estorno anterior numa forma diferente da recebida) vai
    // em dinheiro.
    if (valor > Currency()) formas << TEstornoForma{FormasPagamento::Dinheiro, 0, valor};
    return formas;
}

QString NomeDaForma(const TEstornoDaVenda& dados, int forma)
{
    for (const TFormaEstornavel& f : dados.Formas)
        if (f.Forma == forma && !f.Descricao.isEmpty()) return f.Descricao;
    return forma == FormasPagamento::Dinheiro ? QStringLiteral("DINHEIRO") : QStringLiteral("FORMA %1").arg(forma);
}

QString TextoDasFormas(const TEstornoDaVenda& dados, const QList<TEstornoForma>& formas)
{
    QStringList l;
    for (const TEstornoForma& f : formas)
        l << QStringLiteral("%1 R$ %2").arg(NomeDaForma(dados, f.ID_FORMA_PAGAMENTO), f.VALOR.ParaTextoBR());
    return l.join(QStringLiteral("; "));
}

// O aviso de que não há caixa aberto para o estorno, com o caminho de volta.
void AvisaEstornoSemCaixa(const QString& titulo, int idVenda, int pdv)
{
    Tools->Aviso(titulo, QStringLiteral("A devolução da Venda Nº %1 entra no caixa aberto deste terminal como ESTORNO "
                                        "da venda, e não há caixa aberto no terminal (PDV %2). Nada foi alterado.\r\n"
                                        "Abra o caixa (Caixa, no menu) e, na lista de vendas, use Excluir nesta venda: "
                                        "o estorno é oferecido de novo.")
                             .arg(idVenda)
                             .arg(pdv));
}

// A nota em rascunho da venda: o texto da recusa do estorno (vazio sem
// rascunho). Dito antes de qualquer pergunta do estorno, e de novo na
// gravação.
QString RecusaDoRascunho(const TFatosDaVenda& fatos, int idVenda)
{
    if (fatos.Nota.Rascunho <= 0) return {};
    return QStringLiteral("A Venda Nº %1 tem a NF nº %2 em RASCUNHO, ainda não transmitida: o estorno e a nota não "
                          "andam juntos. Nada foi estornado.\r\nExclua o rascunho na tela de NF (Excluir) e estorne "
                          "a venda de novo; ou, se a venda vale, transmita a nota e deixe a venda como está.")
        .arg(idVenda)
        .arg(fatos.Nota.Rascunho);
}

// O valor do estorno, somadas as formas: o texto da recusa (vazio quando
// cabe). Vai de R$ 0,01 ao que a venda recebeu e ainda não voltou; o estorno
// de nada só cabe na venda que nada recebeu (as parcelas em aberto dela são
// canceladas). Dito logo depois do valor digitado, antes da justificativa, e
// de novo na gravação.
QString RecusaDoValor(int idVenda, const TEstornoDaVenda& dados, const QList<TEstornoForma>& formas)
{
    Currency total;
    bool negativo = false;
    for (const TEstornoForma& f : formas) {
        total += f.VALOR;
        negativo = negativo || f.VALOR < Currency();
    }
    const bool semValor = total.EhZero() && dados.Resta().EhZero();
    if (!negativo && total <= dados.Resta() && (total > Currency() || semValor)) return {};
    return QStringLiteral("O estorno da Venda Nº %1 vai de R$ 0,01 a R$ %2 (o que ela recebeu e ainda não foi "
                          "estornado), somadas as formas. Nada foi gravado.")
        .arg(idVenda)
        .arg(dados.Resta().ParaTextoBR());
}

} // namespace

bool TVendaController::EstornarVenda(int idVenda, Currency valor, const QString& justificativa)
{
    if (idVenda <= 0) return false;
    TEstornoDaVenda dados;
    try {
        NovoVendaModel()->dadosEstorno(idVenda, dados);
    } catch (const std::exception& e) {
        MostraFalha(QStringLiteral("Estornar Venda"), QStringLiteral("Não foi possível conferir a venda."), e);
        return false;
    }
    // O valor fora do que resta é recusado com o aviso de sempre.
    QList<TEstornoForma> formas =
        valor > Currency() && valor <= dados.Resta() ? NasSuasFormas(dados, valor)
                                                     : QList<TEstornoForma>{TEstornoForma{FormasPagamento::Dinheiro, 0, valor}};
    return EstornarVendaNasFormas(idVenda, formas, justificativa);
}

bool TVendaController::EstornarVendaNasFormas(int idVenda, const QList<TEstornoForma>& escolhidas,
                                              const QString& justificativa)
{
    const QString titulo = QStringLiteral("Estornar Venda");
    if (idVenda <= 0) return false;
    const int usuario = Config->GetUsuarioID();
    const int pdv = Config->GetTerminal();
    TEstornoDaVenda dados;
    QList<TEstornoForma> formas;
    TFatosDaVenda fatos;
    Currency total;
    bool inteiro = false;
    QList<TParcelaAberta> canceladas;
    try {
        auto vendas = NovoVendaModel();
        fatos = FatosDaVenda(*vendas, 0, idVenda, TPedidoVenda::ExcluirVenda);
        const bool foraDoPrazo = NotaForaDoPrazo(fatos.Nota);
        if (!fatos.Caixa.Fechado() && !foraDoPrazo) {
            Tools->Aviso(titulo, QStringLiteral("A Venda Nº %1 é do caixa aberto: ela ainda pode ser corrigida nela "
                                                "mesma (Excluir, na lista de vendas, ou os pagamentos dela). Nada foi "
                                                "estornado.")
                                     .arg(idVenda));
            return false;
        }
        if (fatos.Situacao != 0 && !foraDoPrazo) {
            Tools->Aviso(titulo, FatoDaNota(fatos) + QStringLiteral(" O estorno desfaria o que a nota declarou. Nada "
                                                                     "foi estornado.\r\n") +
                                     SaidaComNotaECaixaFechado(fatos));
            return false;
        }
        if (const QString rascunho = RecusaDoRascunho(fatos, idVenda); !rascunho.isEmpty()) {
            Tools->Aviso(titulo, rascunho);
            return false;
        }
        vendas->dadosEstorno(idVenda, dados);
        if (dados.Devolvida || (dados.Resta() <= Currency() && dados.ParcelasAbertas == 0)) {
            Tools->Aviso(titulo, QStringLiteral("A Venda Nº %1 não tem mais o que estornar: o que ela recebeu já foi "
                                                "estornado e nada dela está em aberto. Nada foi gravado.")
                                     .arg(idVenda));
            return false;
        }
        formas = escolhidas.isEmpty() ? NasSuasFormas(dados, dados.Resta()) : escolhidas;
        if (const QString recusa = RecusaDoValor(idVenda, dados, formas); !recusa.isEmpty()) {
            Tools->Aviso(titulo, recusa);
            return false;
        }
        for (const TEstornoForma& f : formas) total += f.VALOR;
        inteiro = total == dados.Resta();
        // As conferências vêm antes de qualquer pergunta. Todo estorno é uma
        // linha no caixa aberto, também o de nada (o que só cancela as
        // parcelas): é ela que diz que a venda foi devolvida.
        const int caixa = NovoAberturaCaixaModel()->CaixaAbertoDoPDV(pdv);
        if (caixa == 0) {
            AvisaEstornoSemCaixa(titulo, idVenda, pdv);
            return false;
        }
        if (total > Currency()) {
            Currency dinheiro;
            for (const TEstornoForma& f : formas)
                if (f.ID_FORMA_PAGAMENTO == FormasPagamento::Dinheiro) dinheiro += f.VALOR;
            const Currency gaveta = TotaisCaixa(caixa).DinheiroEmGaveta();
            if (dinheiro > Currency() && dinheiro > gaveta &&
                !Tools->Confirma(titulo, QStringLiteral("O estorno em dinheiro (R$ %1) passa do dinheiro em gaveta do "
                                                        "caixa aberto (R$ %2): a gaveta não tem como devolver tudo, e "
                                                        "o Dinheiro em gaveta ficaria em R$ %3.\r\nEstornar mesmo "
                                                        "assim?")
                                             .arg(dinheiro.ParaTextoBR(), gaveta.ParaTextoBR(),
                                                  (gaveta - dinheiro).ParaTextoBR())))
                return false;
        }
        const QString descr = QStringLiteral("ESTORNO DA VENDA Nº %1 \u2014 %2").arg(idVenda).arg(justificativa);
        enum class TFim { Feito, Mudou, NotaMudou };
        TFim fim = TFim::Feito;
        // O estorno, as parcelas canceladas e a situação da venda, numa
        // transação só. As parcelas ficam travadas primeiro (na ordem do
        // recebimento de parcelas), depois a venda: um recebimento, um
        // estorno ou a nota da venda ao mesmo tempo em outra estação espera
        // este (ou este espera o dele) e o que se leu antes é conferido de
        // novo aqui dentro.
        GravaNaTransacao(
            [&](TQuorDB& db) {
                auto parcelas = NovoParcelaModel();
                parcelas->DefinirConexao(&db);
                canceladas = parcelas->travaAbertasDaVenda(idVenda);
                auto modelo = NovoVendaModel();
                modelo->DefinirConexao(&db);
                modelo->reanalisa(idVenda);
                TNotaDaVenda nota;
                modelo->notaDaVenda(idVenda, nota);
                if (nota.Situacao != fatos.Nota.Situacao || nota.Numero != fatos.Nota.Numero ||
                    nota.Rascunho != fatos.Nota.Rascunho) {
                    fim = TFim::NotaMudou;
                    return false;
                }
                TEstornoDaVenda agora;
                modelo->dadosEstorno(idVenda, agora);
                if (agora.Devolvida || agora.Resta() != dados.Resta() ||
                    agora.AbertoEmParcelas != dados.AbertoEmParcelas) {
                    fim = TFim::Mudou;
                    return false;
                }
                auto pagamentos = NovoPagamentoModel();
                pagamentos->DefinirConexao(&db);
                for (const TEstornoForma& f : formas) {
                    if (f.VALOR <= Currency()) continue;
                    int id = 0;
                    pagamentos->estornaVenda(idVenda, caixa, f.ID_FORMA_PAGAMENTO, usuario, f.ID_BANDEIRA, f.VALOR,
                                             descr, id);
                }
                if (total.EhZero()) {
                    // Nada a devolver em dinheiro: a linha de 0,00 no
                    // crediário é o estorno (sem ela a venda não seria lida
                    // como devolvida).
                    int id = 0;
                    pagamentos->estornaVenda(idVenda, caixa, FormasPagamento::CreditoLoja, usuario, 0, Currency(),
                                             descr, id);
                }
                if (inteiro) {
                    // O estorno inteiro desfaz a venda: o que estava em
                    // aberto nas parcelas não é mais devido.
                    for (const TParcelaAberta& p : canceladas) parcelas->ativo(p.ID, false);
                } else {
                    canceladas.clear();
                }
                // A situação da venda (devolvida inteira, em parte) sai das
                // linhas do estorno gravadas acima.
                modelo->reanalisa(idVenda);
                fim = TFim::Feito;
                return true;
            },
            true);
        if (fim == TFim::NotaMudou) {
            Tools->Aviso(titulo, QStringLiteral("A nota da Venda Nº %1 mudou enquanto o estorno era feito (outra "
                                                "estação gerou, transmitiu ou cancelou a nota dela). Nada foi "
                                                "estornado: confira a venda na lista, lida de novo, e estorne de novo "
                                                "se ainda couber.")
                                     .arg(idVenda));
            return false;
        }
        if (fim == TFim::Mudou) {
            Tools->Aviso(titulo, QStringLiteral("A Venda Nº %1 mudou enquanto o estorno era feito (outra estação "
                                                "estornou a venda ou recebeu uma parcela dela). Nada foi estornado: "
                                                "confira a venda na lista, lida de novo, e estorne de novo se ainda "
                                                "couber.")
                                     .arg(idVenda));
            return false;
        }
    } catch (const std::exception& e) {
        MostraFalha(titulo, QStringLiteral("Não foi possível registrar o estorno da venda. Nada foi gravado."), e);
        return false;
    }
    Audita(QStringLiteral("PAGAMENTOS"), QStringLiteral("ESTORNO DA VENDA"), Travessao,
           QStringLiteral("R$ ") + total.ParaTextoBR(),
           QStringLiteral("ESTORNO %1de R$ %2 da Venda Nº %3 no caixa aberto (%4) - Justificativa: %5")
               .arg(inteiro ? QStringLiteral("INTEIRO ") : QString())
               .arg(total.ParaTextoBR())
               .arg(idVenda)
               .arg(formas.isEmpty() ? QStringLiteral("nada a devolver") : TextoDasFormas(dados, formas),
                    justificativa));
    for (const TParcelaAberta& p : canceladas)
        Audita(QStringLiteral("PARCELAS"), QStringLiteral("ATIVO"), SimNao(true), SimNao(false),
               QStringLiteral("CANCELAMENTO da parcela %1 (ID %2) da Venda Nº %3, em aberto R$ %4, pelo estorno da "
                              "venda - Justificativa: %5")
                   .arg(p.DESCR)
                   .arg(p.ID)
                   .arg(idVenda)
                   .arg(p.RESTANTE.ParaTextoBR(), justificativa));
    return true;
}

bool TVendaController::OfereceEstorno(int idVenda, const QString& titulo)
{
    try {
        auto vendas = NovoVendaModel();
        const TFatosDaVenda fatos = FatosDaVenda(*vendas, 0, idVenda, TPedidoVenda::ExcluirVenda);
        const bool foraDoPrazo = NotaForaDoPrazo(fatos.Nota);
        if (!fatos.Caixa.Fechado() && !foraDoPrazo) return false;
        // Com nota em vigor no prazo, a nota vem antes (o estorno seria recusado).
        if (fatos.Situacao != 0 && !foraDoPrazo) return true;
        TEstornoDaVenda dados;
        vendas->dadosEstorno(idVenda, dados);
        const QString cabeca =
            foraDoPrazo
                ? QStringLiteral("A Venda Nº %1 tem a %2 nº %3 AUTORIZADA, e o prazo de cancelamento dela já passou: "
                                 "a venda não é mais excluída nem alterada.")
                      .arg(idVenda)
                      .arg(NomeDoc(fatos.Modelo))
                      .arg(fatos.Numero)
                : QStringLiteral("A Venda Nº %1 conta no %2: o fechamento daquele caixa conferiu a venda e os "
                                 "pagamentos dela, e ela não é mais excluída nem alterada.")
                      .arg(idVenda)
                      .arg(fatos.Caixa.Texto());
        if (dados.Devolvida || (dados.Resta() <= Currency() && dados.ParcelasAbertas == 0)) {
            Tools->Aviso(titulo, cabeca + (dados.Estornado > Currency()
                                               ? QStringLiteral("\r\nEla já foi ESTORNADA em R$ %1 no caixa aberto: "
                                                                "não há mais o que devolver. Nada foi alterado.")
                                                     .arg(dados.Estornado.ParaTextoBR())
                                               : dados.Devolvida
                                                     ? QStringLiteral("\r\nEla já foi ESTORNADA: as parcelas dela "
                                                                      "foram canceladas. Nada foi alterado.")
                                                     : QStringLiteral("\r\nEla não recebeu nada e não tem parcela em "
                                                                      "aberto: não há o que devolver. Nada foi "
                                                                      "alterado.")));
            return true;
        }
        // As conferências antes da pergunta: a nota em rascunho recusa o
        // estorno, e ele entra no caixa aberto deste terminal.
        if (const QString rascunho = RecusaDoRascunho(fatos, idVenda); !rascunho.isEmpty()) {
            Tools->Aviso(titulo, rascunho);
            return true;
        }
        const int pdv = Config->GetTerminal();
        if (NovoAberturaCaixaModel()->CaixaAbertoDoPDV(pdv) == 0) {
            AvisaEstornoSemCaixa(titulo, idVenda, pdv);
            return true;
        }
        const QList<TEstornoForma> suas = NasSuasFormas(dados, dados.Resta());
        QString oQue;
        if (dados.Resta() > Currency())
            oQue += QStringLiteral("\r\nA devolução ao cliente entra no caixa aberto deste terminal como ESTORNO da "
                                   "venda (até R$ %1), cada forma na sua: %2.")
                        .arg(dados.Resta().ParaTextoBR(), TextoDasFormas(dados, suas));
        if (dados.ParcelasAbertas > 0)
            oQue += QStringLiteral("\r\nO estorno inteiro cancela as %1 parcela(s) em aberto (R$ %2): o cliente não "
                                   "as deve mais.")
                        .arg(dados.ParcelasAbertas)
                        .arg(dados.AbertoEmParcelas.ParaTextoBR());
        if (foraDoPrazo) oQue += QStringLiteral("\r\n") + NotaDeDevolucao(fatos.Nota);
        if (!Tools->Confirma(titulo, cabeca + oQue +
                                         QStringLiteral("\r\nA venda fica marcada como estornada.\r\nEstornar a venda?")))
            return true;
        // O que volta em cada forma: o caixa pode devolver menos (um estorno
        // em parte, que não cancela as parcelas).
        QList<TEstornoForma> formas;
        if (suas.size() == 1) {
            Currency valor = suas.at(0).VALOR;
            if (!Tools->InputValor(QStringLiteral("Valor a devolver ao cliente"), valor, 2)) return true;
            formas << TEstornoForma{suas.at(0).ID_FORMA_PAGAMENTO, suas.at(0).ID_BANDEIRA, valor};
        } else {
            for (const TEstornoForma& f : suas) {
                Currency valor = f.VALOR;
                if (!Tools->InputValor(QStringLiteral("Devolver em %1 (até R$ %2)")
                                           .arg(NomeDaForma(dados, f.ID_FORMA_PAGAMENTO), f.VALOR.ParaTextoBR()),
                                       valor, 2))
                    return true;
                if (valor > f.VALOR) {
                    Tools->Aviso(titulo, QStringLiteral("Em %1 a venda recebeu R$ %2 que ainda não voltaram: o "
                                                        "estorno nessa forma vai até esse valor. Nada foi gravado.")
                                             .arg(NomeDaForma(dados, f.ID_FORMA_PAGAMENTO), f.VALOR.ParaTextoBR()));
                    return true;
                }
                if (valor > Currency()) formas << TEstornoForma{f.ID_FORMA_PAGAMENTO, f.ID_BANDEIRA, valor};
            }
        }
        // O valor fora do que cabe é dito antes da justificativa.
        if (const QString recusa = RecusaDoValor(idVenda, dados, formas); !recusa.isEmpty()) {
            Tools->Aviso(titulo, recusa);
            return true;
        }
        QString justificativa;
        if (!Tools->InputTexto(QStringLiteral("Justificativa do Estorno"), justificativa, true, false, false))
            return true;
        // Nada a devolver em dinheiro (só parcelas em aberto): o estorno
        // inteiro só as cancela.
        if (!EstornarVendaNasFormas(idVenda, formas, justificativa)) return true;
        Currency total;
        for (const TEstornoForma& f : formas) total += f.VALOR;
        QString feito = total > Currency()
                            ? QStringLiteral("Venda Nº %1 estornada: R$ %2 devolvidos no caixa aberto.")
                                  .arg(idVenda)
                                  .arg(total.ParaTextoBR())
                            : QStringLiteral("Venda Nº %1 estornada: as parcelas em aberto foram canceladas.").arg(idVenda);
        if (foraDoPrazo) feito += QStringLiteral("\r\n") + NotaDeDevolucao(fatos.Nota);
        Tools->Sucesso(feito);
        return true;
    } catch (const std::exception& e) {
        MostraFalha(titulo, QStringLiteral("Não foi possível conferir a venda."), e);
        return true;
    }
}

std::shared_ptr<IVendaController> NovoVendaController()
{
    return NovaInstancia<IVendaController, TVendaController>();
}
