// Documentos da distribuição de DF-e no banco: o mesmo NSU uma vez só, o
// resumo que vira nota completa sem perder a manifestação, o cancelamento que
// marca a nota, as linhas trazidas pela chave, o XML completo, a lista com os
// filtros e a busca, a exclusão e o contador de NSU.
#include "tests/purchases/ComprasTeste.h"

#include "purchases/model.dfe_distribuicao.h"
#include "tests/support/DataHoraGravada.h"

#include <QStandardItemModel>
#include <QTimeZone>

namespace d_fe_distribuicao_modelo_test {

namespace {

const QString ChaveA = QStringLiteral("35260345997418000153550010000003211123456780");
const QString ChaveB = QStringLiteral("35260311222333000181550010000000051123456781");

TDocumentoDFe Resumo(qint64 nsu, const QString& chave, const QString& razao = QStringLiteral("Fornecedor A"))
{
    TDocumentoDFe d;
    d.NSU = nsu;
    d.Tipo = 1;
    d.Modelo = 55;
    d.Chave = chave;
    d.CNPJEmit = QStringLiteral("45.997.418/0001-53");
    d.RazaoEmit = razao;
    d.DataEmissao = QDateTime(QDate(2026, 3, 10), QTime(14, 30));
    d.VNF = C("123.45");
    d.NProt = QStringLiteral("135260000000001");
    d.Situacao = 1;
    d.XML = QStringLiteral("<resNFe/>");
    return d;
}

TDocumentoDFe Completa(qint64 nsu, const QString& chave)
{
    TDocumentoDFe d = Resumo(nsu, chave);
    d.Tipo = 2;
    d.XML = QStringLiteral("<nfeProc>completa</nfeProc>");
    return d;
}

class DFeModelo : public TesteCompras {
protected:
    std::shared_ptr<IDFeModel> dfe = NovoDFeModel();

    QStringList Coluna(QStandardItemModel& m, const QString& nome)
    {
        int col = -1;
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.headerData(c, Qt::Horizontal).toString() == nome) col = c;
        QStringList valores;
        for (int r = 0; r < m.rowCount() && col >= 0; ++r) valores << m.item(r, col)->text();
        return valores;
    }
    QStringList Chaves(int filtro, const QString& busca = QString())
    {
        QStandardItemModel m;
        dfe->get(m, filtro, QDate(2026, 1, 1), QDate(2026, 12, 31), busca);
        return Coluna(m, QStringLiteral("CHAVE"));
    }
};

} // namespace

TEST_F(DFeModelo, MesmoNSUUmaVezEResumoViraNotaCompleta)
{
    EXPECT_TRUE(dfe->adiciona(55, Resumo(10, ChaveA)));
    EXPECT_FALSE(dfe->adiciona(55, Resumo(10, ChaveA)));  // o mesmo NSU de novo
    const int id = Conta(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 10"));
    ASSERT_TRUE(dfe->marcaManifestacao(id, 210, QStringLiteral("Evento registrado"), 135,
                                       QStringLiteral("891260000000001"), QDateTime()));

    // A nota completa toma o lugar do resumo e a manifestação fica.
    EXPECT_TRUE(dfe->adiciona(55, Completa(11, ChaveA)));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM DFE")), 1);
    TDocumentoDFe d;
    ASSERT_TRUE(dfe->busca(id, d));
    EXPECT_EQ(d.Tipo, 2);
    EXPECT_EQ(d.NSU, 11);
    EXPECT_EQ(d.Manifestacao, 210);
    EXPECT_EQ(d.CNPJEmit, QStringLiteral("45997418000153"));
    EXPECT_EQ(d.RazaoEmit, QStringLiteral("FORNECEDOR A"));
    EXPECT_EQ(d.VNF, C("123.45"));
    EXPECT_EQ(dfe->xml(id), QStringLiteral("<nfeProc>completa</nfeProc>"));
    EXPECT_TRUE(dfe->temCompleta(ChaveA));

    // Outra nota completa da mesma chave não muda nada; nem o resumo atrasado.
    EXPECT_FALSE(dfe->adiciona(55, Completa(12, ChaveA)));
    EXPECT_FALSE(dfe->adiciona(55, Resumo(13, ChaveA)));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM DFE")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT NSU FROM DFE")), 11);

    // O serviço é obrigatório.
    EXPECT_FALSE(dfe->adiciona(0, Resumo(20, ChaveB)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o serviço de distribuição!")});
}

// O cadastro de um documento recebido, o de um trazido pela chave e a
// manifestação sem a data do registro ficam com o agora do estado da empresa
// (Acre), qualquer que seja o fuso da máquina; o documento pela chave, sem
// data de emissão, está na lista do dia do estado.
TEST_F(DFeModelo, CadastroEManifestacaoNoAgoraDoEstado)
{
    Config->SetUF(QStringLiteral("AC"));
    const char* const estado = "America/Rio_Branco";
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        banco.Executa(QStringLiteral("DELETE FROM DFE"));
        ASSERT_TRUE(dfe->adiciona(55, Resumo(1, ChaveA)));
        const int recebido = Conta(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 1"));
        bool jaExistia = true;
        const int pelaChave = dfe->adicionaPorChave(ChaveB, jaExistia);
        ASSERT_GT(pelaChave, 0);
        EXPECT_FALSE(jaExistia);
        ASSERT_TRUE(
            dfe->marcaManifestacao(recebido, 210, QStringLiteral("Evento registrado"), 135, QString(), QDateTime()));
        const struct {
            const char* caso;
            int id;
            const char* data;
            const char* hora;
        } casos[] = {
            {"recebido", recebido, "DATA_CADASTRO", "HORA_CADASTRO"},
            {"pela chave", pelaChave, "DATA_CADASTRO", "HORA_CADASTRO"},
            {"manifestação", recebido, "CAST(DATA_MANIFESTACAO AS DATE)", "CAST(DATA_MANIFESTACAO AS TIME)"},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            EXPECT_TRUE(GravadaAgoraNoFuso(QStringLiteral("DFE"), c.id, QString::fromLatin1(c.data),
                                           QString::fromLatin1(c.hora), estado));
        }
        const QDate hoje = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(QByteArray(estado))).date();
        QStandardItemModel m;
        dfe->get(m, 0, hoje, hoje, QString());
        EXPECT_EQ(Coluna(m, QStringLiteral("CHAVE")), QStringList{ChaveB});
    }
}

TEST_F(DFeModelo, CancelamentoMarcaANotaEFicaComoEvento)
{
    ASSERT_TRUE(dfe->adiciona(55, Resumo(1, ChaveA)));
    TDocumentoDFe ev;
    ev.NSU = 2;
    ev.Tipo = 3;
    ev.Chave = ChaveA;
    ev.TpEvento = 110111;
    ev.XEvento = QStringLiteral("Cancelamento");
    ev.NSeqEvento = 1;
    // Só o emitente da chave cancela a nota: o de outro autor fica como
    // evento e não a cancela.
    ev.CNPJEmit = QStringLiteral("11222333000181");
    ASSERT_TRUE(dfe->adiciona(55, ev));
    EXPECT_EQ(Conta(QStringLiteral("SELECT SITUACAO FROM DFE WHERE TIPO = 1")), 1);
    ev.NSU = 3;
    ev.CNPJEmit = ChaveA.mid(6, 14);
    ASSERT_TRUE(dfe->adiciona(55, ev));
    EXPECT_EQ(Conta(QStringLiteral("SELECT SITUACAO FROM DFE WHERE TIPO = 1")), 3);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM DFE WHERE TIPO = 3 AND TPEVENTO = 110111")), 2);
    // Eventos nunca aparecem na lista.
    EXPECT_EQ(Chaves(0), QStringList{ChaveA});
}

// A nota completa que chega já cancelada no lugar do resumo marca a compra
// da chave cancelada, como o evento de cancelamento.
TEST_F(DFeModelo, NotaCompletaCanceladaNoLugarDoResumoMarcaACompra)
{
    const TNotaFornecedor nota;
    const QString chave = ChaveNota(nota);
    ASSERT_TRUE(dfe->adiciona(55, Resumo(1, chave)));
    TRetornoEntradaXml r;
    ASSERT_TRUE(NovoEntradaXmlModel()->importaXml(XmlNota(nota), r)) << r.Mensagem.toStdString();
    TDocumentoDFe completa = Completa(2, chave);
    completa.Situacao = 3;
    ASSERT_TRUE(dfe->adiciona(55, completa));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM DFE WHERE TIPO = 2 AND SITUACAO = 3")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT CSTAT FROM ENTRADA_XML WHERE ID = %1").arg(r.ID)), 101);
}

TEST_F(DFeModelo, PorChaveEXMLCompleto)
{
    bool jaExistia = true;
    const int a = dfe->adicionaPorChave(QStringLiteral("3526 0345 9974 1800 0153 5500 1000 0003 2111 2345 6780"),
                                        jaExistia);
    EXPECT_GT(a, 0);
    EXPECT_FALSE(jaExistia);
    EXPECT_EQ(dfe->adicionaPorChave(ChaveA, jaExistia), a);
    EXPECT_TRUE(jaExistia);
    const int b = dfe->adicionaPorChave(ChaveB, jaExistia);
    EXPECT_EQ(Conta(QStringLiteral("SELECT NSU FROM DFE WHERE ID = %1").arg(a)), -1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT NSU FROM DFE WHERE ID = %1").arg(b)), -2);
    EXPECT_EQ(dfe->adicionaPorChave(QStringLiteral("123"), jaExistia), 0);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A chave de acesso tem de ter 44 dígitos!")});

    // Um evento da chave não conta como a nota já estar na lista.
    TDocumentoDFe ev;
    ev.NSU = 5;
    ev.Tipo = 3;
    ev.Chave = QStringLiteral("35260399999999000191550010000000071123456782");
    ev.TpEvento = 210210;
    ASSERT_TRUE(dfe->adiciona(55, ev));
    EXPECT_GT(dfe->adicionaPorChave(ev.Chave, jaExistia), 0);
    EXPECT_FALSE(jaExistia);

    // XML completo: entra no resumo; a segunda vez não acha o que gravar.
    EXPECT_FALSE(dfe->temCompleta(ChaveA));
    EXPECT_TRUE(dfe->gravaCompleta(ChaveA, QStringLiteral("<nfeProc>a</nfeProc>")));
    EXPECT_TRUE(dfe->temCompleta(ChaveA));
    EXPECT_FALSE(dfe->gravaCompleta(ChaveA, QStringLiteral("<nfeProc>outra</nfeProc>")));
    EXPECT_EQ(dfe->xml(a), QStringLiteral("<nfeProc>a</nfeProc>"));
    // Nota marcada completa sem XML recebe o XML; chave sem linha: false.
    banco.Executa(QStringLiteral("UPDATE DFE SET TIPO = 2, XML = NULL WHERE ID = %1").arg(b));
    EXPECT_TRUE(dfe->gravaCompleta(ChaveB, QStringLiteral("<nfeProc>b</nfeProc>")));
    EXPECT_FALSE(dfe->gravaCompleta(QStringLiteral("35260388888888000191550010000000081123456783"),
                                    QStringLiteral("<nfeProc/>")));
    EXPECT_FALSE(dfe->gravaCompleta(ChaveA, QStringLiteral("  ")));
}

TEST_F(DFeModelo, ListaFiltrosBuscaEExclusao)
{
    ASSERT_TRUE(dfe->adiciona(55, Resumo(1, ChaveA, QStringLiteral("Alfa Comercio"))));
    TDocumentoDFe b = Completa(2, ChaveB);
    b.RazaoEmit = QStringLiteral("Beta Industria");
    b.CNPJEmit = QStringLiteral("11222333000181");
    ASSERT_TRUE(dfe->adiciona(55, b));
    const int idA = Conta(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 1"));
    const int idB = Conta(QStringLiteral("SELECT ID FROM DFE WHERE NSU = 2"));
    ASSERT_TRUE(dfe->marcaManifestacao(idB, 200, QString(), 135, QString(), QDateTime()));
    EXPECT_EQ(dfe->naoManifestados(), 1);

    const struct {
        int filtro;
        const char* busca;
        QStringList esperado;
    } casos[] = {
        {0, "", {ChaveB, ChaveA}},
        {1, "", {ChaveA}},
        {2, "", {ChaveB}},
        {3, "", {ChaveB}},
        {4, "", {}},
        {0, "beta", {ChaveB}},
        {0, "11.222.333/0001-81", {ChaveB}},  // 14 dígitos: CNPJ do emitente
        {0, "0003211123456780", {ChaveA}},   // parte da chave
    };
    for (const auto& c : casos)
        EXPECT_EQ(Chaves(c.filtro, QString::fromUtf8(c.busca)), c.esperado) << c.filtro << " " << c.busca;

    QStandardItemModel m;
    dfe->get(m, 0, QDate(2026, 1, 1), QDate(2026, 12, 31), QString());
    EXPECT_EQ(Coluna(m, QStringLiteral("TIPO_DESCR")), (QStringList{"Nota completa", "Resumo"}));
    EXPECT_EQ(Coluna(m, QStringLiteral("MANIF_DESCR")), (QStringList{"Confirmada", "-"}));
    EXPECT_EQ(Coluna(m, QStringLiteral("ESTOQUE_DESCR")), (QStringList{"A importar", "-"}));
    EXPECT_EQ(Coluna(m, QStringLiteral("SITUACAO_DESCR")), (QStringList{"Autorizada", "Autorizada"}));

    // Ligada a uma entrada de estoque, a nota não sai da lista.
    banco.Executa(QStringLiteral("INSERT INTO ENTRADA_XML (ID, CHAVE) VALUES (77, '%1')").arg(ChaveB));
    ASSERT_TRUE(dfe->vinculaEntrada(idB, 77));
    EXPECT_EQ(Chaves(4), QStringList{ChaveB});
    EXPECT_FALSE(dfe->excluir(idB));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Este documento já virou uma entrada de estoque.\r"
                                                            "Exclua primeiro a entrada, na tela de entrada de XML.")});
    EXPECT_TRUE(dfe->excluir(idA));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM DFE")), 1);
}

TEST_F(DFeModelo, ContadorDeNSU)
{
    qint64 ult = -1, max = -1;
    QDateTime quando;
    int cStat = -1;
    dfe->lerNSU(57, ult, max, quando, cStat);
    EXPECT_EQ(ult, 0);
    EXPECT_EQ(max, 0);
    EXPECT_FALSE(quando.isValid());
    EXPECT_EQ(cStat, 0);

    dfe->gravaNSU(55, 138, 5000000000LL, 5000000100LL);
    dfe->gravaNSU(57, 137, 7, 7);
    dfe->lerNSU(55, ult, max, quando, cStat);
    EXPECT_EQ(ult, 5000000000LL);
    EXPECT_EQ(max, 5000000100LL);
    EXPECT_EQ(cStat, 138);
    EXPECT_TRUE(quando.isValid());
    dfe->lerNSU(57, ult, max, quando, cStat);
    EXPECT_EQ(ult, 7);
    EXPECT_EQ(cStat, 137);
}

}  // namespace d_fe_distribuicao_modelo_test
