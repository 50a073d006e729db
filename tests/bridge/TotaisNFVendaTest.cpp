// Totais da NF feita de uma venda e transmitida logo a seguir: gravados uma vez
// só (na transação que fez a nota), iguais ao que o recálculo daria, e o
// recálculo volta a rodar quando alguém mexeu na nota ou quando ela é
// transmitida de novo depois de rejeitada. A nota lida na transação que a
// gravou vai sem ser lida de novo, e a que mudou depois da leitura não sai.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"

#include "bridge/QuorDox.h"
#include "bridge/QuorDoxDadosNF.h"
#include "bridge/QuorDoxNF.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "issuing/nfe/controller.nf_fluxos.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_venda.h"

#include <QRegularExpression>

namespace totais_nf_venda_test {

using namespace SefazFalsa;

namespace {

// Totais do cabeçalho e valores de cada item, na ordem dos itens.
using TTotais = std::vector<QString>;

TTotais LeTotais(TQuorQuery& q, int idNF)
{
    TTotais t;
    q.SetSQL(QStringLiteral("SELECT VPROD, VDESC, VFRETE, VSEG, VOUTRO, VIPI, VNF FROM NF WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    q.Open();
    for (int c = 0; c < 7; ++c) t.push_back(q.Fields(c).AsCurrency().ParaTexto());
    q.SetSQL(QStringLiteral("SELECT ID, VPROD, VDESC, VFRETE, VSEG, VOUTRO, IPI_VBC, IPI_VALOR FROM NF_ITENS "
                            "WHERE ID_NF = :ID ORDER BY ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    q.Open();
    for (; !q.Eof(); q.Next())
        for (int c = 0; c < 8; ++c) t.push_back(q.Fields(c).AsCurrency().ParaTexto());
    q.Close();
    return t;
}

class TotaisNFVenda : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        Config->SetNFSerie65(1);
        // Três regras: Simples sem ST, Simples 900 com ICMS próprio, ST e
        // FCP-ST (somam no total da nota) e 400.
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
            "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, ICMS_MVA, ICMS_ST_PORCENT, "
            "FCP_ST_PORCENT, PIS_CST, COFINS_CST, IPI_CST, IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES "
            "(901, 'VENDA ST', '5102', 0, 900, 18, 40, 18, 2, 49, 49, 99, -1, -1, '')"));
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
            "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (902, 'NAO TRIBUTADA', '5102', 0, 400, 0, 49, 49, 99, -1, -1, '')"));
        const char* produtos[][4] = {{"500", "900", "CERVEJA", "22030000"},
                                     {"501", "901", "QUEIJO", "04069090"},
                                     {"502", "902", "PAO", "19059090"}};
        for (const auto& p : produtos)
            banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, "
                                         "UCOM, QTRIB, VENDA, ATIVO) VALUES (%1, 1, 1, %2, 'P%1', '%3', '%4', 'UN', 1, "
                                         "10, TRUE)")
                              .arg(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]), QString::fromLatin1(p[2]),
                                   QString::fromLatin1(p[3])));
        banco.Executa(QStringLiteral("INSERT INTO CLIENTES (ID, RAZAO, CNPJ, UF, ATIVO) VALUES "
                                     "(60, 'MERCADO BOM', '11222333000181', 'SP', TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
        tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
        vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    }

    int tipoVenda = 0;
    int vendedor = 0;
    int proximaVenda = 70;

    // Venda com desconto, um item acima do preço de tabela, quantidades
    // quebradas e as três regras; parte em dinheiro, o resto vira crédito loja.
    int NFDaVenda(const TLeituraNaGravacaoNF& leitura = {})
    {
        const int venda = ++proximaVenda;
        banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, ATIVO) VALUES (%1, 60, 1, %2, 1, CURRENT_DATE, TRUE)")
                          .arg(venda)
                          .arg(tipoVenda));
        const char* itens[][4] = {{"500", "3", "3.3333", "0"},
                                  {"501", "2", "12.50", "1.50"},
                                  {"500", "1.5", "7.99", "0.99"},
                                  {"502", "1", "11.75", "0"},
                                  {"501", "0.333", "19.90", "0.01"}};
        for (const auto& i : itens)
            banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, "
                                         "DESCONTO) VALUES (%1, %2, %3, 'ITEM', %4, %5, %6)")
                              .arg(venda)
                              .arg(QString::fromLatin1(i[0]))
                              .arg(vendedor)
                              .arg(QString::fromLatin1(i[1]), QString::fromLatin1(i[2]), QString::fromLatin1(i[3])));
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                     "ID_USUARIO, VALOR, TROCO, DESCR, ATIVO) VALUES (%1, 1, 1, 1, 20, 0, '', TRUE)")
                          .arg(venda));
        int idNF = 0;
        EXPECT_TRUE(NovoNFVendaModel()->gera(venda, 65, idNF, QString(), nullptr, leitura))
            << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
        return idNF;
    }

    TTotais Gravados(int idNF)
    {
        TQuorDB db;
        return LeTotais(db.Query, idNF);
    }
    // O que o recálculo gravaria, sem gravar.
    TTotais Recalculados(int idNF)
    {
        TQuorDB db;
        // O recálculo só grava na nota em edição: ela volta a rascunho nesta
        // transação, desfeita logo depois.
        db.Query.SetSQL(QStringLiteral("UPDATE NF SET SITUACAO = 0 WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.ExecSQL();
        RecalculaTotaisNF(db, idNF);
        TTotais t = LeTotais(db.Query, idNF);
        db.Conexao.Rollback();
        return t;
    }
    // Transações que gravaram os itens por último (muda a cada UPDATE neles).
    QString VersaoItens(int idNF)
    {
        return QStringLiteral("%1-%2").arg(
            banco.Inteiro(QStringLiteral("SELECT MIN(RDB$RECORD_VERSION) FROM NF_ITENS WHERE ID_NF = %1").arg(idNF)),
            banco.Inteiro(QStringLiteral("SELECT MAX(RDB$RECORD_VERSION) FROM NF_ITENS WHERE ID_NF = %1").arg(idNF)));
    }
    QString NoXML(int idNF, const QString& tag)
    {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(idNF, nf);
        const auto m = QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(tag)).match(nf->GetXML());
        return m.hasMatch() ? m.captured(1) : QStringLiteral("(sem %1)").arg(tag);
    }
    void Autorizada(int idNF)
    {
        TRetornoNF r;
        ASSERT_TRUE(dox->TransmiteNF(idNF, r)) << r.xMotivo.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(idNF)), 2);
    }
    // Total da nota no formato do XML (2 casas, ponto).
    QString VNF(int idNF)
    {
        return QString::number(
            double(banco.Inteiro(QStringLiteral("SELECT CAST(VNF * 100 AS BIGINT) FROM NF WHERE ID = %1").arg(idNF))) / 100,
            'f', 2);
    }
};

} // namespace

TEST_F(TotaisNFVenda, NotaDaVendaTransmitidaSemRefazerOsTotais)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    const int id = NFDaVenda();
    ASSERT_GT(id, 0);
    const QString itens = VersaoItens(id);
    ASSERT_NO_FATAL_FAILURE(Autorizada(id));

    // Os itens não foram regravados: o recálculo da transmissão não rodou.
    EXPECT_EQ(VersaoItens(id), itens);
    // E o que ficou gravado é o que ele gravaria.
    EXPECT_EQ(Gravados(id), Recalculados(id));
    // O ST e o FCP-ST entram no total; o XML autorizado tem o total gravado.
    EXPECT_GT(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_ICMS M JOIN NF_ITENS I ON I.ID = M.ID_ITEM "
                                           "WHERE I.ID_NF = %1 AND M.VICMSST > 0 AND M.VFCPST > 0")
                                .arg(id)),
              0);
    EXPECT_GT(banco.Inteiro(QStringLiteral("SELECT CAST((VNF - VPROD + VDESC) * 100 AS BIGINT) FROM NF WHERE ID = %1").arg(id)),
              0);
    EXPECT_EQ(NoXML(id, QStringLiteral("vNF")), VNF(id));
}

TEST_F(TotaisNFVenda, NotaMexidaDepoisDeFeitaTemOsTotaisRefeitos)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    const int id = NFDaVenda();
    ASSERT_GT(id, 0);
    const TTotais certos = Gravados(id);
    // Outra estação (ou um programa antigo) grava o cabeçalho com totais errados.
    banco.Executa(QStringLiteral("UPDATE NF SET VPROD = 1, VDESC = 0, VNF = 1 WHERE ID = %1").arg(id));
    const QString itens = VersaoItens(id);
    ASSERT_NO_FATAL_FAILURE(Autorizada(id));

    EXPECT_NE(VersaoItens(id), itens);
    EXPECT_EQ(Gravados(id), certos);
    EXPECT_EQ(NoXML(id, QStringLiteral("vNF")), VNF(id));
}

TEST_F(TotaisNFVenda, RejeitadaTransmitidaDeNovoRefazOsTotais)
{
    sefaz.envios = {sefaz.Protocolo(539, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave")),
                    sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    const int id = NFDaVenda();
    ASSERT_GT(id, 0);
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_EQ(r.Situacao, 3);
    const QString itens = VersaoItens(id);
    ASSERT_NO_FATAL_FAILURE(Autorizada(id));
    EXPECT_NE(VersaoItens(id), itens);
    EXPECT_EQ(Gravados(id), Recalculados(id));
}

TEST_F(TotaisNFVenda, MarcaValeSoParaAMesmaVersaoEUmaVez)
{
    TVersaoNF v{QStringLiteral("banco-a"), 40};
    LembraTotaisRecalculados(7, v);
    EXPECT_FALSE(TotaisJaRecalculados(8, v));
    EXPECT_FALSE(TotaisJaRecalculados(7, TVersaoNF{QStringLiteral("banco-b"), 40})); // outro banco: e a marca se vai
    EXPECT_FALSE(TotaisJaRecalculados(7, v));
    LembraTotaisRecalculados(7, v);
    EXPECT_FALSE(TotaisJaRecalculados(7, TVersaoNF{QStringLiteral("banco-a"), 41}));
    LembraTotaisRecalculados(7, v);
    EXPECT_TRUE(TotaisJaRecalculados(7, v));
    EXPECT_FALSE(TotaisJaRecalculados(7, v)); // uma vez só
    EXPECT_FALSE(TotaisJaRecalculados(7, TVersaoNF{}));
}

// A NF da venda com o que a ponte usa lido na transação que a gravou, como o
// fechamento da venda faz antes de transmitir a NFC-e.
TEST_F(TotaisNFVenda, NotaLidaNaGravacaoVaiSemSerLidaDeNovo)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    std::shared_ptr<TDadosNF> dados;
    const int id = NFDaVenda([&dados](TQuorDB& db, int idNF) {
        dados = std::make_shared<TDadosNF>();
        LeDadosNFNaTransacao(db, idNF, *dados);
    });
    ASSERT_GT(id, 0);
    ASSERT_TRUE(dados && dados->NF && dados->NF->GetID() == id);
    EXPECT_EQ(dados->Itens.size(), 5u);
    const QString itens = VersaoItens(id);

    const quint64 antes = TransacoesIniciadas();
    TRetornoNF r;
    ASSERT_TRUE(dox->TransmiteNFLida(id, dados, r)) << r.xMotivo.toStdString();
    // Só o que é enviado, gravado antes, e a resposta, depois: a nota não é
    // lida de novo numa transação própria.
    EXPECT_EQ(TransacoesIniciadas() - antes, 2u);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2);
    EXPECT_EQ(VersaoItens(id), itens);
    EXPECT_EQ(NoXML(id, QStringLiteral("vNF")), VNF(id));
    std::lock_guard<std::mutex> g(sefaz.trava);
    EXPECT_EQ(sefaz.quantosEnvios, 1);
}

// A leitura para a transmissão na transação que fez a nota da venda (a do
// controlador, pela ponte): a nota que acabou de nascer ainda não tem versão
// enviada, duplicata, referência nem volume, e só o que ela pode ter é lido
// (o cabeçalho, os itens com as linhas de impostos deles numa consulta só,
// os pagamentos, o IBPT e o CONFIG): o mesmo que a leitura de tudo traz, com
// quatro comandos a menos.
TEST_F(TotaisNFVenda, LeituraDaNotaNovaParaOEnvioSoLeOQueElaTem)
{
    RegistraPonteNF();
    struct TTiraPonte {
        ~TTiraPonte() { DefinePonteNF(nullptr); }
    } tiraPonte;
    std::shared_ptr<TDadosNF> lidos, tudo;
    quint64 comandos = 0;
    const int id = NFDaVenda([&](TQuorDB& db, int idNF) {
        const quint64 antes = ComandosExecutados();
        lidos = ControleNF::Ponte()->LeNFParaTransmitir(db, idNF);
        comandos = ComandosExecutados() - antes;
        tudo = std::make_shared<TDadosNF>();
        LeDadosNFNaTransacao(db, idNF, *tudo);
    });
    ASSERT_GT(id, 0);
    ASSERT_TRUE(lidos && lidos->NF && tudo && tudo->NF);
    EXPECT_EQ(comandos, 5u);
    EXPECT_EQ(lidos->NF->GetID(), id);
    EXPECT_EQ(lidos->Versao.Transacao, tudo->Versao.Transacao);
    EXPECT_FALSE(lidos->Envios.Algum());
    EXPECT_EQ(lidos->Envios.CNF, tudo->Envios.CNF);
    EXPECT_FALSE(tudo->Envios.Algum());
    EXPECT_EQ(lidos->Itens.size(), 5u);
    EXPECT_EQ(lidos->Itens.size(), tudo->Itens.size());
    EXPECT_EQ(lidos->Listas.Pag.rowCount(), tudo->Listas.Pag.rowCount());
    EXPECT_GT(lidos->Listas.Pag.rowCount(), 0);
    EXPECT_EQ(lidos->Listas.IBPT.rowCount(), tudo->Listas.IBPT.rowCount());
    for (const QStandardItemModel* lista : {&tudo->Listas.Dup, &tudo->Listas.Ref, &tudo->Listas.Vol})
        EXPECT_EQ(lista->rowCount(), 0);
    EXPECT_EQ(lidos->Listas.RespTec, tudo->Listas.RespTec);
    EXPECT_EQ(lidos->CSRT, tudo->CSRT);
    // E a nota vai à SEFAZ com esta leitura, sem outra.
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    TRetornoNF r;
    EXPECT_TRUE(dox->TransmiteNFNoPrazo(id, lidos, 60000, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(NoXML(id, QStringLiteral("vNF")), VNF(id));
}

// O envio da NFC-e da venda, como o caixa o faz logo depois de fechá-la (a
// nota lida na gravação, com o prazo do balcão): uma transação grava o que
// vai e toma a nota, outra grava a resposta, que diz na própria gravação se
// a nota ainda tem versão sem desfecho. Quatro comandos ao todo.
TEST_F(TotaisNFVenda, EnvioDaNotaDaVendaCustaDuasTransacoesEQuatroComandos)
{
    const struct {
        const char* nome;
        int cStat;
        int situacao;
    } casos[] = {{"autorizada", 100, 2}, {"rejeitada", 225, 3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        sefaz.envios = {sefaz.Protocolo(c.cStat, c.cStat == 100 ? QStringLiteral("Autorizado o uso da NF-e")
                                                                : QStringLiteral("Rejeição: Falha no Schema XML"))};
        std::shared_ptr<TDadosNF> dados;
        const int id = NFDaVenda([&dados](TQuorDB& db, int idNF) {
            dados = std::make_shared<TDadosNF>();
            LeDadosNFNaTransacao(db, idNF, *dados);
        });
        ASSERT_GT(id, 0);
        const quint64 transacoes = TransacoesIniciadas();
        const quint64 comandos = ComandosExecutados();
        TRetornoNF r;
        EXPECT_EQ(dox->TransmiteNFNoPrazo(id, dados, 60000, r), c.cStat == 100) << r.xMotivo.toStdString();
        EXPECT_EQ(TransacoesIniciadas() - transacoes, 2u);
        EXPECT_EQ(ComandosExecutados() - comandos, 4u);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), c.situacao);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM NF_ENVIOS WHERE ID_NF = %1").arg(id)),
                  c.cStat == 100 ? reAutorizado : reRecusado);
        EXPECT_EQ(r.SemDesfecho, 0);
    }
}

// A NFC-e da venda do caixa com a versão montada, assinada e gravada na
// própria transação que fez a nota (como o fechamento da venda no envio
// normal): a nota já sai dela em "transmitindo", com a chave e a versão que
// vai, e o envio depois só grava a resposta: uma transação e dois comandos,
// um a menos que o envio que ainda grava a versão (acima). O que a SEFAZ
// recebe é a versão gravada, sem outra assinatura.
TEST_F(TotaisNFVenda, EnvioDaVersaoGravadaComANotaCustaUmaTransacao)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    std::shared_ptr<TDadosNF> dados;
    bool registrada = false;
    quint64 comandosNaGravacao = 0;
    const int id = NFDaVenda([&](TQuorDB& db, int idNF) {
        dados = std::make_shared<TDadosNF>();
        LeDadosNFNovaNaTransacao(db, idNF, *dados);
        const quint64 antes = ComandosExecutados();
        registrada = dox->RegistraNFNaTransacao(db, *dados);
        comandosNaGravacao = ComandosExecutados() - antes;
    });
    ASSERT_GT(id, 0);
    ASSERT_TRUE(registrada);
    EXPECT_EQ(comandosNaGravacao, 2u);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);
    const std::vector<TEnvioNF> versoes = NovoNFEnvioModel()->daNF(id);
    ASSERT_EQ(versoes.size(), 1u);
    EXPECT_EQ(versoes.front().Resultado, reEnviando);
    const quint64 transacoes = TransacoesIniciadas();
    const quint64 comandos = ComandosExecutados();
    TRetornoNF r;
    EXPECT_TRUE(dox->TransmiteNFNoPrazo(id, dados, 60000, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(TransacoesIniciadas() - transacoes, 1u);
    EXPECT_EQ(ComandosExecutados() - comandos, 2u);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2);
    EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), 1u);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM NF_ENVIOS WHERE ID_NF = %1").arg(id)), reAutorizado);
    EXPECT_EQ(NoXML(id, QStringLiteral("vNF")), VNF(id));
    std::lock_guard<std::mutex> g(sefaz.trava);
    EXPECT_EQ(sefaz.quantosEnvios, 1);
    EXPECT_TRUE(sefaz.pedidoAutorizacao.contains(versoes.front().Digest));
}

// A resposta gravada com o desfecho da versão diz, na mesma gravação, se a
// nota segue com outra versão enviada fora da contingência e sem resposta
// (a da contingência aguardando não conta); a nota que não estava mais com
// esta estação não recebe a resposta, e a pergunta é respondida assim mesmo.
TEST_F(TotaisNFVenda, RespostaGravadaDizSeANotaSegueComVersaoSemDesfecho)
{
    const struct {
        const char* nome;
        const char* outraVersao; // RESULTADO e TPEMIS da outra versão ("" sem ela)
        const char* posse;       // da versão que recebe a resposta
        bool recebe;
        bool semDesfecho;
    } casos[] = {
        {"só a versão respondida", "", "", true, false},
        {"outra versão enviada sem resposta", "0, 1", "", true, true},
        {"outra versão já respondida", "3, 1", "", true, false},
        {"outra versão da contingência aguardando", "4, 9", "", true, false},
        {"a nota está com outra estação", "0, 1", "OUTRO-CAIXA/1@x", false, true},
    };
    // A linha incluída, confirmada; devolve o ID.
    const auto Insere = [](const QString& sql) {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Query.Close();
        db.Conexao.Commit();
        return id;
    };
    int numero = 900;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString posse = *c.posse ? QString::fromLatin1(c.posse) : PosseDestaEstacao();
        const QString chave = QStringLiteral("35260112345678000199650010000009%1000000019").arg(++numero);
        const int id = Insere(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, CHAVE) VALUES (65, '1', %1, "
                                             "1, '%2') RETURNING ID")
                                  .arg(numero)
                                  .arg(chave));
        if (*c.outraVersao)
            banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, RESULTADO, TPEMIS, REGISTRO, DIGEST, XML, "
                                         "TENTATIVA, POSSE) VALUES (%1, '%2', %3, CURRENT_TIMESTAMP, 'YW50aWdh', "
                                         "'<NFe/>', DATEADD(-1 MINUTE TO CURRENT_TIMESTAMP), '%4')")
                              .arg(id)
                              .arg(chave, QString::fromLatin1(c.outraVersao), posse));
        const int versao = Insere(
            QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, RESULTADO, TPEMIS, REGISTRO, DIGEST, XML, TENTATIVA, "
                           "POSSE) VALUES (%1, '%2', 0, 1, CURRENT_TIMESTAMP, 'bm92YQ==', '<NFe/>', CURRENT_TIMESTAMP, "
                           "'%3') RETURNING ID")
                .arg(id)
                .arg(chave, posse));
        TRetornoNF r;
        r.Situacao = 2;
        r.cStat = 100;
        r.Chave = chave;
        r.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        r.nProt = QStringLiteral("135260000000001");
        r.DataAutorizacao = QDateTime::currentDateTime();
        bool semDesfecho = !c.semDesfecho;
        EXPECT_EQ(GravaDesfechoERetornoNF({versao, reAutorizado, 100, r.xMotivo, r.nProt}, id, r, &semDesfecho),
                  c.recebe);
        EXPECT_EQ(semDesfecho, c.semDesfecho);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), c.recebe ? 2 : 1);
    }
}

TEST_F(TotaisNFVenda, NotaMudadaEntreAMontagemEOEnvioNaoSai)
{
    // A NF lida na gravação (o caminho da venda) ou pelo ID (Transmitir na
    // lista): outra conexão grava na nota depois da leitura e antes de o
    // envio ser gravado (no preparo do componente, com a nota já lida).
    for (const bool naGravacao : {true, false}) {
        SCOPED_TRACE(naGravacao ? "lida na gravação" : "lida pelo ID");
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            sefaz.quantosEnvios = 0;
        }
        std::shared_ptr<TDadosNF> dados;
        const int id = NFDaVenda([&dados, naGravacao](TQuorDB& db, int idNF) {
            if (!naGravacao) return;
            dados = std::make_shared<TDadosNF>();
            LeDadosNFNaTransacao(db, idNF, *dados);
        });
        ASSERT_GT(id, 0);
        bool mudou = false;
        const QString endereco = enderecoSefaz;
        DefinePreparoComponente([&mudou, id, endereco](TDoxDFe& c) {
            c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
            c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
            if (std::exchange(mudou, true)) return;
            TQuorDB outra;
            outra.ExecuteSQL(QStringLiteral("UPDATE NF SET INFCPL = 'TROCA NA OUTRA ESTACAO' WHERE ID = %1").arg(id),
                             true);
        });
        TRetornoNF r;
        EXPECT_FALSE(naGravacao ? dox->TransmiteNFLida(id, dados, r) : dox->TransmiteNF(id, r));
        EXPECT_TRUE(mudou);
        EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("alterada"))) << r.xMotivo.toStdString();
        EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("NADA foi enviado"))) << r.xMotivo.toStdString();
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            EXPECT_EQ(sefaz.quantosEnvios, 0);
        }
        // Nada ficou gravado como enviado, e a nota segue em rascunho com a
        // mudança da outra estação.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1").arg(id)), 0);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 0);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1 AND INFCPL = 'TROCA NA OUTRA "
                                               "ESTACAO'")
                                    .arg(id)),
                  1);

        // Transmitida de novo, vai uma vez, com a nota como está agora.
        ASSERT_NO_FATAL_FAILURE(Autorizada(id));
        EXPECT_EQ(NoXML(id, QStringLiteral("infCpl")), QStringLiteral("TROCA NA OUTRA ESTACAO"));
        std::lock_guard<std::mutex> g(sefaz.trava);
        EXPECT_EQ(sefaz.quantosEnvios, 1);
    }
}

}  // namespace totais_nf_venda_test
