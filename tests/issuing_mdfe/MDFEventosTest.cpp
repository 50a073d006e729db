// Eventos do MDF-e (cancelamento, encerramento): gravação, lista, sequência,
// XML e a conferência de um evento já guardado.
#include "issuing/mdfe/model.mdf_evento.h"
#include "platform/EstadosBR.h"
#include "tests/issuing_mdfe/MDFTeste.h"

#include <QStandardItemModel>

namespace mdf_eventos_test {

namespace {

// Every test starts with one manifest, whose ID is kept in idMDF, and an empty event table. Events
// are written through the model, then read back either by the model or by direct SQL, so that
// stored NULLs and cleaned text can be seen.
class MDFEventos : public TesteMDF {
protected:
    void SetUp() override
    {
        TesteMDF::SetUp();
        idMDF = InsereMDF(1, 1, 2);
    }
    // A negative id stands for the fixture's manifest, while 0 is passed on unchanged, which lets
    // the tests exercise the missing manifest. The spaces, mixed case and ampersand in the fixed
    // texts are there to be cleaned on saving.
    bool Adiciona(int tipo, int sequencia, const QDateTime& momento = QDateTime(QDate(2026, 3, 1), QTime(10, 0)),
                  const QString& xml = QStringLiteral("<procEventoMDFe/>"), int id = -1)
    {
        return NovoMDFEventoModel()->adiciona(id < 0 ? idMDF : id, tipo, sequencia, momento, 2,
                                              QStringLiteral("3526 0312 3456 7800 0190 5800 1000 0000 0110 0000 0015"),
                                              QStringLiteral("Encerramento em 01/03/2026 & Curitiba"),
                                              QStringLiteral("935 260 000 000 001"), 135,
                                              QStringLiteral("Evento registrado e vinculado a MDF-e"), xml);
    }
    // adiciona only returns a bool, so the newest row is found by the highest ID. This holds only
    // when read right after a successful insert.
    int UltimoEvento() { return Inteiro(QStringLiteral("SELECT MAX(ID) FROM MDFE_EVENTOS")); }
    int idMDF = 0;
};

TEST_F(MDFEventos, AdicionaGravaOsCamposLimpos)
{
    ASSERT_TRUE(Adiciona(2, 1));
    const int id = UltimoEvento();
    // The eleven groups of four digits lose their spaces and leave the 44-digit key.
    EXPECT_EQ(TextoDe(id, QStringLiteral("CHAVE"), QStringLiteral("MDFE_EVENTOS")),
              QStringLiteral("35260312345678000190580010000000011000000015"));
    // Descriptive text is stored in upper case with "&" turned into "E". The XML checked below
    // must instead come back exactly as it was passed.
    EXPECT_EQ(TextoDe(id, QStringLiteral("DESCR"), QStringLiteral("MDFE_EVENTOS")),
              QStringLiteral("ENCERRAMENTO EM 01/03/2026 E CURITIBA"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("NPROT"), QStringLiteral("MDFE_EVENTOS")), QStringLiteral("935260000000001"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("XMOTIVO"), QStringLiteral("MDFE_EVENTOS")),
              QStringLiteral("EVENTO REGISTRADO E VINCULADO A MDF-E"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("CSTAT"), QStringLiteral("MDFE_EVENTOS")), QStringLiteral("135"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("TPAMB"), QStringLiteral("MDFE_EVENTOS")), QStringLiteral("2"));
    EXPECT_EQ(NovoMDFEventoModel()->xml(id), QStringLiteral("<procEventoMDFe/>"));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(MDFEventos, AdicionaRecusaSemTipoOuSemManifesto)
{
    // Os dois faltando: só o aviso do tipo.
    EXPECT_FALSE(Adiciona(0, 1, QDateTime(), QString(), 0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o tipo do evento do MDF-e!")});
    dialogos.Limpa();
    EXPECT_FALSE(Adiciona(1, 1, QDateTime(), QString(), 0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o MDF-e do evento!")});
    // The count covers the whole table, so neither refused call may have left a row behind.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_EVENTOS")), 0);
    // Manifesto que não existe: a chave estrangeira recusa, com a frase do método.
    try {
        // Unlike a missing type or manifest, an ID that matches no manifest is reported by an
        // exception. FAIL() catches the case where the call returns normally.
        Adiciona(1, 1, QDateTime(), QString(), 9999);
        FAIL() << "deveria lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao gravar o evento do MDF-e!")));
    }
}

TEST_F(MDFEventos, SemMomentoGravaAgoraESemSequenciaGravaNulo)
{
    // The invalid QDateTime passed below makes the model use the current time, so the test
    // brackets the call between two readings of the clock in SP.
    const QDateTime antes = DataHoraNaUF(QStringLiteral("SP"), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(Adiciona(1, 0, QDateTime(), QString()));
    const QDateTime depois = DataHoraNaUF(QStringLiteral("SP"), QDateTime::currentDateTimeUtc());
    const int id = UltimoEvento();
    // Sequence 0 and an empty XML are both stored as NULL, and xml() turns that NULL back into an
    // empty string.
    EXPECT_EQ(TextoDe(id, QStringLiteral("SEQUENCIA"), QStringLiteral("MDFE_EVENTOS")), QStringLiteral("<NULL>"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("XML"), QStringLiteral("MDFE_EVENTOS")), QStringLiteral("<NULL>"));
    EXPECT_TRUE(NovoMDFEventoModel()->xml(id).isEmpty());
    // Relógio do estado da empresa, entre o antes e o depois (segundos inteiros).
    const QDateTime gravado = QDateTime::fromString(
        TextoDe(id, QStringLiteral("CAST(DATA_HORA AS VARCHAR(24))"), QStringLiteral("MDFE_EVENTOS")).left(19),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(gravado.isValid());
    // Rebuilding from date and time drops any zone information, so the comparison is between plain
    // wall-clock values like the one parsed from the database.
    const QDateTime a(antes.date(), antes.time());
    const QDateTime d(depois.date(), depois.time());
    // The stored value was cut to 19 characters, without fractions. A call at 10:00:00.400 reads
    // back as 10:00:00, earlier than the first reading, hence the second of slack. Cutting can
    // only lower the value, so the upper bound needs none.
    EXPECT_GE(gravado, a.addSecs(-1));
    EXPECT_LE(gravado, d);
}

TEST_F(MDFEventos, ProximaSequenciaEExiste)
{
    auto ev = NovoMDFEventoModel();
    // With no events the sequence starts at 1, and a missing manifest or type gives the same
    // answer instead of an error.
    EXPECT_EQ(ev->proximaSequencia(idMDF, 2), 1);
    EXPECT_EQ(ev->proximaSequencia(0, 2), 1);
    EXPECT_EQ(ev->proximaSequencia(idMDF, 0), 1);
    ASSERT_TRUE(Adiciona(2, 1));
    ASSERT_TRUE(Adiciona(2, 2));
    ASSERT_TRUE(Adiciona(1, 0)); // sem sequência: não conta
    // Type 2 holds sequences 1 and 2, so the next is 3. Type 1 has only an event with a NULL
    // sequence and therefore still starts at 1.
    EXPECT_EQ(ev->proximaSequencia(idMDF, 2), 3);
    EXPECT_EQ(ev->proximaSequencia(idMDF, 1), 1);

    EXPECT_TRUE(ev->existe(idMDF, 2, 2));
    EXPECT_FALSE(ev->existe(idMDF, 2, 3));
    EXPECT_TRUE(ev->existe(idMDF, 1, 0)) << "0 acha o evento gravado sem sequência";
    // Type 2 has only numbered events, so looking for 0 finds nothing there.
    EXPECT_FALSE(ev->existe(idMDF, 2, 0));
    EXPECT_FALSE(ev->existe(0, 2, 1));
    EXPECT_FALSE(ev->existe(idMDF, 0, 1));
    EXPECT_EQ(ev->xml(0), QString());
    EXPECT_EQ(ev->xml(9999), QString());
}

TEST_F(MDFEventos, ListaOsMaisNovosPrimeiroEApagaComOManifesto)
{
    const QDateTime t(QDate(2026, 3, 1), QTime(10, 0));
    ASSERT_TRUE(Adiciona(1, 1, t));
    ASSERT_TRUE(Adiciona(2, 1, t.addSecs(60)));
    // This event shares its moment with the previous one, so only the ID can decide their order.
    // Type 7 has no description and is listed as "-".
    ASSERT_TRUE(Adiciona(7, 1, t.addSecs(60)));
    QStandardItemModel dados;
    NovoMDFEventoModel()->get(dados, idMDF);
    ASSERT_EQ(dados.rowCount(), 3);
    int cTipo = -1;
    int cXml = -1;
    // Columns are located by header rather than position. The assertion after the loop matters
    // because item() with column -1 would return a null pointer, which the later lines
    // dereference.
    for (int c = 0; c < dados.columnCount(); ++c) {
        if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String("TIPO_DESCR")) cTipo = c;
        if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String("XML")) cXml = c;
    }
    ASSERT_GE(cTipo, 0);
    EXPECT_EQ(cXml, -1) << "o XML não vai para a lista";
    // Mesmo momento: o ID maior primeiro.
    EXPECT_EQ(dados.item(0, cTipo)->text(), QStringLiteral("-"));
    EXPECT_EQ(dados.item(1, cTipo)->text(), QStringLiteral("Encerramento"));
    EXPECT_EQ(dados.item(2, cTipo)->text(), QStringLiteral("Cancelamento"));

    banco.Executa(QStringLiteral("DELETE FROM MDFE WHERE ID = %1").arg(idMDF));
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_EVENTOS")), 0);
    // The same model still holds the three earlier rows, so get() must empty it when the manifest
    // has no events left.
    NovoMDFEventoModel()->get(dados, idMDF);
    EXPECT_EQ(dados.rowCount(), 0);
}

} // namespace

}  // namespace mdf_eventos_test
