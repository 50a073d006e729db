// Duas estações num servidor Firebird recebem o mesmo valor em aberto ao
// mesmo tempo (a mesma parcela, o que falta numa venda, a consignada, a
// diferença paga a maior, a mesma conta a pagar), cada uma pela chamada que a
// tela faz, com o que a tela dela leu antes. Uma delas fica parada no meio da
// transação dela; a outra espera por ela e encontra o valor já recebido: um
// pagamento só, a segunda estação lê o que aconteceu e não grava nada, e o
// fechamento de cada caixa é o que as linhas dele somam.
#include "data/QuorCodigosVenda.h"
#include "pos/controller.venda.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.conta_pagar.h"
#include "tests/pos/CaixaTelasTeste.h"
#include "tests/pos/ValorTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QElapsedTimer>
#include <QThread>

#include <thread>

namespace recebimento_concorrente_test {

namespace {

// O que está em aberto, como as telas das duas estações o leram.
struct TEmAberto {
    int Parcela = 0;    // parcela 1/1 de 30,00 da venda a prazo
    int VendaAPrazo = 0;
    int Pendente = 0;   // venda de 50,00 com 20,00 pagos: faltam 30,00
    int Consignada = 0; // consignada de 30,00
    int AMaior = 0;     // venda de 100,00 com 130,00 pagos
    int Conta = 0;      // conta a pagar de 40,00
};

struct TCaminhoDoRecebimento {
    const char* Nome;
    // Onde a gravação da estação parada escreve (o gatilho do teste a segura
    // ali, com o que ela travou ainda preso).
    const char* Tabela;
    bool (*Recebe)(const TEmAberto& a);
    // O que a segunda estação lê.
    const char* Aviso;
    // As linhas do recebimento (%1: a venda ou a conta): uma só.
    const char* Recebidos;
    int (*Alvo)(const TEmAberto& a);
};

const TCaminhoDoRecebimento CaminhosDoRecebimento[] = {
    {"parcela", "PAGAMENTOS",
     [](const TEmAberto& a) {
         const QList<TParcelaReceber> grade{
             {QStringLiteral("X"), a.Parcela, a.VendaAPrazo, C("30"), Currency(), Currency(), C("30")}};
         Currency troco;
         return NovoVendaController()->ReceberParcelas(grade, FormasPagamento::Dinheiro, 0, C("30"),
                                                      QStringLiteral("DINHEIRO"), troco);
     },
     "já foi RECEBIDA: R$ 30,00 entraram nela depois que a lista foi lida",
     "SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_PARCELA = %1", [](const TEmAberto& a) { return a.Parcela; }},
    {"pagamento", "PAGAMENTOS",
     [](const TEmAberto& a) {
         return NovoVendaController()->AdicionarPagamento(a.Pendente, FormasPagamento::Dinheiro, 0, C("30"),
                                                          Currency(), QStringLiteral("DINHEIRO"), C("30"));
     },
     "faltavam R$ 30,00 e agora não falta nada",
     "SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_VENDA = %1 AND DESCR = 'DINHEIRO'",
     [](const TEmAberto& a) { return a.Pendente; }},
    {"consignada", "PAGAMENTOS",
     [](const TEmAberto& a) {
         return NovoVendaController()->AdicionarPagamento(a.Consignada, FormasPagamento::Dinheiro, 0, C("30"),
                                                          Currency(), QStringLiteral("DINHEIRO"), C("30"));
     },
     "faltavam R$ 30,00 e agora não falta nada",
     "SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_VENDA = %1 AND DESCR = 'DINHEIRO'",
     [](const TEmAberto& a) { return a.Consignada; }},
    {"estorno_da_diferenca", "PAGAMENTOS",
     [](const TEmAberto& a) {
         return NovoVendaController()->EstornarPagamento(a.AMaior, FormasPagamento::Dinheiro, 0, C("30"),
                                                         QStringLiteral("DEVOLVIDO"));
     },
     "A venda não possui pagamento a maior para estornar.",
     "SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_VENDA = %1 AND VALOR < 0", [](const TEmAberto& a) { return a.AMaior; }},
    {"conta_paga", "DESPESAS",
     [](const TEmAberto& a) {
         int despesa = 0;
         return NovoContaPagarModel()->pagar(a.Conta, despesa);
     },
     "A conta à pagar não está mais na lista: outra estação já a pagou (ela virou uma despesa do caixa) ou a excluiu. Nada foi pago de novo.\r\nAtualize a lista e confira as despesas do caixa.",
     "SELECT COUNT(*) FROM DESPESAS WHERE %1 > 0",
     [](const TEmAberto& a) { return a.Conta; }},
};

void PrintTo(const TCaminhoDoRecebimento& c, std::ostream* os)
{
    *os << c.Nome;
}

const TCaminhoDoRecebimento* CaminhoDoRecebimento(const QString& nome)
{
    for (const TCaminhoDoRecebimento& c : CaminhosDoRecebimento)
        if (nome == QLatin1String(c.Nome)) return &c;
    return nullptr;
}

TEmAberto EmAbertoDoPai()
{
    TEmAberto a;
    a.Parcela = TOutraEstacao::Inteiro("PARCELA");
    a.VendaAPrazo = TOutraEstacao::Inteiro("VENDA_A_PRAZO");
    a.Pendente = TOutraEstacao::Inteiro("PENDENTE");
    a.Consignada = TOutraEstacao::Inteiro("CONSIGNADA");
    a.AMaior = TOutraEstacao::Inteiro("A_MAIOR");
    a.Conta = TOutraEstacao::Inteiro("CONTA");
    return a;
}

// O que a estação escreve ao pai (ou o teste compara): "1" quando recebeu,
// senão "0|" e os avisos e erros que ela mostrou.
QByteArray Desfecho(bool recebeu, TDialogosRoteirizados& dialogos)
{
    if (recebeu) return "1";
    QStringList textos = dialogos.Avisos();
    for (const TDialogoRegistrado& d : dialogos.DoTipo(TTipoDialogo::Erro)) textos << QStringLiteral("ERRO ") + d.Texto;
    return "0|" + textos.join(QLatin1Char('|')).toUtf8();
}

// Roda só como filho do teste abaixo: a estação do terminal 3 recebe pelo
// caminho dado (o gatilho do teste a segura no meio da transação).
class RecebimentoConcorrenteFilho : public TesteComDialogos {};

TEST_F(RecebimentoConcorrenteFilho, Recebe)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
    DefineLimiteEsperaTravaMs(120000);
    Config->SetTerminal(3);
    const TCaminhoDoRecebimento* caminho = CaminhoDoRecebimento(TOutraEstacao::Variavel("CAMINHO"));
    QByteArray resultado;
    try {
        if (!caminho) throw std::runtime_error("caminho desconhecido");
        resultado = Desfecho(caminho->Recebe(EmAbertoDoPai()), dialogos);
    } catch (const std::exception& e) {
        resultado = "E " + TextoErro(e).toUtf8();
    }
    TOutraEstacao::AvisaPai(QStringLiteral("resultado"), resultado);
    DefineLimiteEsperaTravaMs(0);
    TOutraEstacao::Desconecta();
}

class RecebimentoConcorrente : public TesteTelasCaixa, public testing::WithParamInterface<TCaminhoDoRecebimento> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    int Venda(int caixa, int tipo, const char* itens)
    {
        const int venda = Insere(NoDiaDoEstado(QStringLiteral(
                                     "INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, HORA, ATIVO, PAGA) VALUES (%1, 1, %2, %3, CURRENT_DATE, CURRENT_TIME, "
                                     "TRUE, FALSE) RETURNING ID"))
                                     .arg(cliente)
                                     .arg(tipo)
                                     .arg(caixa));
        Insere(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO) "
                              "VALUES (%1, %2, 1, 'ITEM', %3, 1, 0) RETURNING ID")
                   .arg(venda)
                   .arg(produto)
                   .arg(QLatin1String(itens)));
        return venda;
    }
    void Pagamento(int venda, int caixa, int forma, const char* valor)
    {
        Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                            "ID_USUARIO, VALOR, MULTA, JUROS, TROCO, DESCR, DATA, HORA, ATIVO) VALUES "
                                            "(%1, %2, %3, 1, %4, 0, 0, 0, 'ANTES', CURRENT_DATE, CURRENT_TIME, TRUE) "
                                            "RETURNING ID"))
                   .arg(venda)
                   .arg(caixa)
                   .arg(forma)
                   .arg(QLatin1String(valor)));
    }
    // O fechamento gravado e o que as linhas do caixa somam.
    QStringList Gravado(int caixa)
    {
        return Linhas(QStringLiteral("SELECT ABERTO, RECEITAS, DESPESAS, EM_CAIXA FROM ABERTURAS_CAIXAS WHERE ID = %1")
                          .arg(caixa));
    }
    QStringList Somado(int caixa)
    {
        const TTotaisCaixa t = TotaisCaixa(caixa);
        return {QStringLiteral("false|%1|%2|%3")
                    .arg((t.Receitas - t.Estornos).ParaTexto(), t.Despesas.ParaTexto(), t.EmCaixa().ParaTexto())};
    }
    int cliente = 1;
    int produto = 0;
};

TEST_P(RecebimentoConcorrente, UmaEstacaoRecebeAOutraLeQueJaFoiRecebido)
{
    const TCaminhoDoRecebimento& caminho = GetParam();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste rede(*servidor, true);
    const TEsperaPelaTrava esperaLonga;

    // O caixa da outra estação (terminal 3) e o desta (terminal 4).
    const int caixaOutra = AbreCaixa(3, C("50"));
    const int caixaEsta = AbreCaixa(4, C("50"));
    produto = Produto(QStringLiteral("P1"), C("30"));
    TEmAberto a;
    cliente = Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES "
                                    "('CLIENTE', 'CLIENTE', TRUE, 0) RETURNING ID"));
    a.VendaAPrazo = Venda(caixaOutra, TiposVenda::Parcelada, "30");
    a.Parcela = Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO PARCELAS (ID_VENDA, ID_CLIENTE, ID_USUARIO, DESCR, "
                                                    "VALOR, DATA, HORA, VENCIMENTO, ATIVO) VALUES (%1, %2, 1, '1/1', "
                                                    "30, CURRENT_DATE, CURRENT_TIME, CURRENT_DATE, TRUE) RETURNING ID"))
                           .arg(a.VendaAPrazo)
                           .arg(cliente));
    a.Pendente = Venda(caixaOutra, TiposVenda::Irregular, "50");
    Pagamento(a.Pendente, caixaOutra, FormasPagamento::Dinheiro, "20");
    a.Consignada = Venda(caixaOutra, TiposVenda::Consignada, "30");
    Pagamento(a.Consignada, caixaOutra, FormasPagamento::SemPagamento, "0");
    a.AMaior = Venda(caixaOutra, TiposVenda::AVista, "100");
    Pagamento(a.AMaior, caixaOutra, FormasPagamento::Dinheiro, "130");
    Insere(QStringLiteral("INSERT INTO DESPESA_GRUPOS (DESCR) VALUES ('DIVERSOS') RETURNING ID"));
    a.Conta = Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO CONTAS_PAGAR (DESCR, VALOR, VENCIMENTO, OPERACAO) "
                                                  "VALUES ('ALUGUEL', 40, CURRENT_DATE, CURRENT_DATE) RETURNING ID")));

    // A gravação da outra estação, ao chegar à tabela, conta no TESTE_CHEGOU
    // e fica parada (a transação dela aberta, com o que ela travou) até o
    // TESTE_SEGUE (as sequências não dependem de transação: os dois lados as
    // veem na hora). Só a gravação no caixa dela para.
    rede.Executa(QStringLiteral("CREATE SEQUENCE TESTE_CHEGOU"));
    rede.Executa(QStringLiteral("CREATE SEQUENCE TESTE_SEGUE"));
    rede.Executa(QStringLiteral("CREATE TRIGGER TESTE_SEGURA FOR %1 BEFORE INSERT POSITION 100 AS\n"
                                "DECLARE VARIABLE LIMITE TIMESTAMP;\n"
                                "BEGIN\n"
                                "  IF (NEW.ID_ABERTURA_CAIXA = %2) THEN\n"
                                "  BEGIN\n"
                                "    LIMITE = DATEADD(60 SECOND TO CAST('NOW' AS TIMESTAMP));\n"
                                "    IF (GEN_ID(TESTE_CHEGOU, 1) > 0) THEN\n"
                                "      WHILE (GEN_ID(TESTE_SEGUE, 0) = 0 AND CAST('NOW' AS TIMESTAMP) < LIMITE) DO\n"
                                "        LIMITE = LIMITE;\n"
                                "  END\n"
                                "END")
                     .arg(QLatin1String(caminho.Tabela))
                     .arg(caixaOutra));

    TOutraEstacao outra(*servidor, rede.Parametros().LocalBanco);
    outra.Variavel(QStringLiteral("CAMINHO"), QString::fromLatin1(caminho.Nome));
    outra.Variavel(QStringLiteral("PARCELA"), a.Parcela);
    outra.Variavel(QStringLiteral("VENDA_A_PRAZO"), a.VendaAPrazo);
    outra.Variavel(QStringLiteral("PENDENTE"), a.Pendente);
    outra.Variavel(QStringLiteral("CONSIGNADA"), a.Consignada);
    outra.Variavel(QStringLiteral("A_MAIOR"), a.AMaior);
    outra.Variavel(QStringLiteral("CONTA"), a.Conta);
    ASSERT_TRUE(outra.Inicia(QStringLiteral("RecebimentoConcorrenteFilho.Recebe")));
    const auto chegou = [&] {
        QElapsedTimer limite;
        limite.start();
        const auto contador = [&] { return rede.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_CHEGOU, 0) FROM RDB$DATABASE")); };
        while (contador() == 0 && limite.elapsed() < 120000) QThread::msleep(10);
        return contador() > 0;
    };
    ASSERT_TRUE(chegou()) << outra.Processo().readAll().toStdString() << outra.Le(QStringLiteral("resultado")).toStdString();

    // A outra estação está no meio do recebimento; esta recebe o mesmo, com o
    // que a tela dela leu antes, e a outra segue 500 ms depois.
    std::thread segue([&] {
        QThread::msleep(500);
        rede.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_SEGUE, 1) FROM RDB$DATABASE"));
    });
    Config->SetTerminal(4);
    dialogos.Limpa();
    const QByteArray aqui = Desfecho(caminho.Recebe(a), dialogos);
    Config->SetTerminal(3);
    segue.join();
    QByteArray saida;
    EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
    const QByteArray resultado = outra.Le(QStringLiteral("resultado"));

    // A outra estação recebeu; esta leu o que aconteceu, em português, e não
    // gravou nada (nem no caixa dela).
    EXPECT_EQ(resultado.toStdString(), "1") << saida.toStdString();
    EXPECT_TRUE(aqui.startsWith("0|")) << aqui.toStdString();
    EXPECT_TRUE(QString::fromUtf8(aqui).contains(QString::fromUtf8(caminho.Aviso))) << aqui.toStdString();
    EXPECT_FALSE(aqui.contains("Linha:")) << aqui.toStdString();
    EXPECT_FALSE(aqui.contains("ERRO")) << aqui.toStdString();
    EXPECT_EQ(rede.Inteiro(QString::fromLatin1(caminho.Recebidos).arg(caminho.Alvo(a))), 1)
        << "o mesmo valor em aberto foi recebido mais de uma vez";
    EXPECT_EQ(rede.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1").arg(caixaEsta)) +
                  rede.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DESPESAS WHERE ID_ABERTURA_CAIXA = %1").arg(caixaEsta)),
              0);

    // O fechamento de cada caixa é o que as linhas dele somam.
    for (int caixa : {caixaOutra, caixaEsta}) {
        SCOPED_TRACE(caixa);
        const TTotaisCaixa t = TotaisCaixa(caixa);
        ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, t.Receitas - t.Estornos, t.Despesas, t.EmCaixa()));
        EXPECT_EQ(Gravado(caixa), Somado(caixa));
    }
    EXPECT_EQ(Gravado(caixaEsta), (QStringList{QStringLiteral("false|0|0|50")}));
}

INSTANTIATE_TEST_SUITE_P(Caminhos, RecebimentoConcorrente, testing::ValuesIn(CaminhosDoRecebimento),
                         [](const testing::TestParamInfo<TCaminhoDoRecebimento>& i) {
                             return std::string(i.param.Nome);
                         });

} // namespace

} // namespace recebimento_concorrente_test
