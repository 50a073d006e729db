// Eventos do CT-e (cancelamento, carta de correção): gravação com os campos
// limpos, os nulos, a sequência da carta de correção, o XML, a conferência de
// um evento já guardado e a lista.
#include "issuing/cte/model.cte_evento.h"
#include "platform/EstadosBR.h"
#include "tests/issuing_cte/CTeTeste.h"

#include <QStandardItemModel>

namespace ct_eventos_test {

namespace {

// Gives each test one model 57 CT-e, already moved to situation 4, and helpers that write events
// and read their columns back. Because the fixture creates no events itself, the tests can count
// the whole CTE_EVENTOS table.
class CTEventos : public TesteCTe {
protected:
    void SetUp() override
    {
        TesteCTe::SetUp();
        // The state decides the clock used when an event arrives without a moment, so it is fixed
        // here and not left to the configuration.
        Config->SetUF(QStringLiteral("SP"));
        idCTe = NovoPeloModelo(57);
        ASSERT_GT(idCTe, 0);
        // Eventos são gravados em qualquer situação do CT-e.
        MudaSituacao(idCTe, 4, 101);
        // Drops whatever was shown during the setup, since the tests compare the full list of
        // dialogs.
        dialogos.Limpa();
    }
    // The default texts are untidy on purpose, with mixed case, spaces, a slash and a letter in
    // the protocol, so ordinary calls go through the cleaning too. A negative id stands for the
    // fixture's CT-e, while 0 is passed on as it is, which is how the missing CT-e is tested.
    bool Adiciona(int tipo, int sequencia, const QDateTime& momento = QDateTime(QDate(2026, 3, 1), QTime(10, 0)),
                  const QString& xml = QStringLiteral("<procEventoCTe/>"), int id = -1,
                  const QString& descricao = QStringLiteral("Correção do peso & da quantidade"),
                  const QString& protocolo = QStringLiteral("135 260 000 000 001/a"),
                  const QString& motivo = QStringLiteral("Evento registrado e vinculado a CT-e"))
    {
        return NovoCTEventoModel()->adiciona(id < 0 ? idCTe : id, tipo, sequencia, momento, 2,
                                             QStringLiteral("CTe 3526 0312 3456 7800 0190 5700 1000 0000 0110 0000 "
                                                            "0015 99"),
                                             descricao, protocolo, 135, motivo, xml);
    }
    int UltimoEvento() { return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CTE_EVENTOS"))); }
    QString Coluna(int id, const QString& coluna)
    {
        // The column goes into the SQL unquoted, so an expression works as well as a name, as with
        // the CAST used for DATA_HORA. A null comes back as the text <NULL>, which keeps it
        // distinct from an empty string.
        return Texto(QStringLiteral("SELECT %1 FROM CTE_EVENTOS WHERE ID = %2").arg(coluna).arg(id));
    }
    int idCTe = 0;
};

TEST_F(CTEventos, AdicionaGravaOsCamposLimposEOsVaziosComoNulo)
{
    // The description has 1200 lower-case letters, to show both the cut at 1000 and the change to
    // upper case. The key given by Adiciona has 49 letters and digits, CTE plus 46 digits, so the
    // cut at 44 leaves the prefix and 41 digits.
    ASSERT_TRUE(Adiciona(2, 1, QDateTime(QDate(2026, 3, 1), QTime(10, 0)), QStringLiteral("<procEventoCTe/>"), -1,
                         QString(1200, QLatin1Char('d'))));
    int id = UltimoEvento();
    // Letras e dígitos da chave, no máximo 44; só os dígitos do protocolo.
    EXPECT_EQ(Coluna(id, QStringLiteral("CHAVE")), QStringLiteral("CTE35260312345678000190570010000000011000000015"
                                                                  "99")
                                                       .left(44));
    EXPECT_EQ(Coluna(id, QStringLiteral("NPROT")), QStringLiteral("135260000000001"));
    EXPECT_EQ(Coluna(id, QStringLiteral("DESCR")), QString(1000, QLatin1Char('D')));
    EXPECT_EQ(Coluna(id, QStringLiteral("XMOTIVO")), QStringLiteral("EVENTO REGISTRADO E VINCULADO A CT-E"));
    EXPECT_EQ(Coluna(id, QStringLiteral("CSTAT")), QStringLiteral("135"));
    EXPECT_EQ(Coluna(id, QStringLiteral("TPAMB")), QStringLiteral("2"));
    EXPECT_EQ(Coluna(id, QStringLiteral("SEQUENCIA")), QStringLiteral("1"));
    EXPECT_EQ(NovoCTEventoModel()->xml(id), QStringLiteral("<procEventoCTe/>"));

    // Em branco: NULL, não texto vazio.
    ASSERT_TRUE(Adiciona(1, 0, QDateTime(QDate(2026, 3, 1), QTime(11, 0)), QStringLiteral("  "), -1,
                         QStringLiteral(" "), QString(), QStringLiteral("\t")));
    // The row just written had two spaces as XML, one space as description, a null protocol, a tab
    // as reason and sequence 0. Those five different forms of blank must all end up as NULL.
    id = UltimoEvento();
    for (const char* coluna : {"XML", "DESCR", "NPROT", "XMOTIVO", "SEQUENCIA"})
        EXPECT_EQ(Coluna(id, QString::fromLatin1(coluna)), QStringLiteral("<NULL>")) << coluna;
    EXPECT_TRUE(NovoCTEventoModel()->xml(id).isEmpty());
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(CTEventos, AdicionaRecusaSemTipoOuSemCTe)
{
    // Os dois faltando: só o aviso do tipo.
    EXPECT_FALSE(Adiciona(0, 1, QDateTime(), QString(), 0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o tipo do evento do CT-e!")});
    dialogos.Limpa();
    // With the type filled in, the check moves on to the CT-e. Both refusals return false with one
    // warning and write nothing.
    EXPECT_FALSE(Adiciona(1, 1, QDateTime(), QString(), 0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe o CT-e do evento!")});
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_EVENTOS")), 0);
    // CT-e que não existe: a chave estrangeira recusa, com a frase do método.
    try {
        // Here the id is filled in but has no row, so the early checks pass and the database
        // refuses. That failure comes as an EQuor exception and not as a false return, so callers
        // have to be ready for both.
        Adiciona(1, 1, QDateTime(), QString(), idCTe + 1000);
        FAIL() << "deveria lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao gravar o evento do CT-e!")))
            << e.Mensagem().toStdString();
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_EVENTOS")), 0);
}

TEST_F(CTEventos, SemMomentoGravaAgoraNoEstadoDaEmpresa)
{
    // The write is bracketed by two readings of the same clock. The stored value is read in whole
    // seconds, so the lower limit gives way by one second: a reading of 10:00:00.700 may be stored
    // as 10:00:00.
    const QDateTime antes = DataHoraNaUF(QStringLiteral("SP"), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(Adiciona(1, 1, QDateTime()));
    const QDateTime depois = DataHoraNaUF(QStringLiteral("SP"), QDateTime::currentDateTimeUtc());
    // left(19) keeps "yyyy-MM-dd HH:mm:ss" and drops the fraction. The limits are rebuilt from
    // date and time alone, so that clock readings are compared without any time zone conversion.
    const QDateTime gravado = QDateTime::fromString(
        Coluna(UltimoEvento(), QStringLiteral("CAST(DATA_HORA AS VARCHAR(24))")).left(19),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(gravado.isValid());
    // Entre o antes e o depois (segundos inteiros), no relógio de SP.
    EXPECT_GE(gravado, QDateTime(antes.date(), antes.time()).addSecs(-1));
    EXPECT_LE(gravado, QDateTime(depois.date(), depois.time()));
}

TEST_F(CTEventos, ProximaSequenciaEExiste)
{
    auto ev = NovoCTEventoModel();
    EXPECT_EQ(ev->proximaSequencia(idCTe, tecCartaCorrecao), 1);
    for (int s : {1, 2, 5}) ASSERT_TRUE(Adiciona(tecCartaCorrecao, s));
    ASSERT_TRUE(Adiciona(tecCartaCorrecao, 0)); // sem sequência: não conta
    // The next number is the highest plus one, so after 1, 2 and 5 it is 6 and the gap at 3 is not
    // reused. The count is kept by type, and a missing CT-e or type gives 1.
    EXPECT_EQ(ev->proximaSequencia(idCTe, tecCartaCorrecao), 6);
    EXPECT_EQ(ev->proximaSequencia(idCTe, tecCancelamento), 1);
    EXPECT_EQ(ev->proximaSequencia(0, tecCartaCorrecao), 1);
    EXPECT_EQ(ev->proximaSequencia(idCTe, 0), 1);

    // A mesma sequência pode ser gravada duas vezes: quem não pode duplicar pergunta antes.
    ASSERT_TRUE(Adiciona(tecCartaCorrecao, 5));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_EVENTOS WHERE SEQUENCIA = 5")), 2);

    EXPECT_TRUE(ev->existe(idCTe, tecCartaCorrecao, 2));
    // The search is for the exact number: 3 is absent even though 5 exists.
    EXPECT_FALSE(ev->existe(idCTe, tecCartaCorrecao, 3));
    EXPECT_TRUE(ev->existe(idCTe, tecCartaCorrecao, 0)) << "0 acha o evento gravado sem sequência";
    EXPECT_FALSE(ev->existe(idCTe, tecCancelamento, 0));
    EXPECT_FALSE(ev->existe(0, tecCartaCorrecao, 1));
    EXPECT_FALSE(ev->existe(idCTe, 0, 1));
    EXPECT_EQ(ev->xml(0), QString());
    EXPECT_EQ(ev->xml(99999), QString());
}

TEST_F(CTEventos, ListaOsMaisNovosPrimeiroSemOXml)
{
    const QDateTime t(QDate(2026, 3, 1), QTime(10, 0));
    // Inserted out of order on purpose. The expected list is the cancellation at +120 s, then the
    // two events at +60 s with type 9 first because it was written last, then the letter at 10:00.
    // Type 9 has no description and shows a dash.
    ASSERT_TRUE(Adiciona(tecCancelamento, 1, t.addSecs(120)));
    ASSERT_TRUE(Adiciona(tecCartaCorrecao, 1, t));
    ASSERT_TRUE(Adiciona(tecCartaCorrecao, 2, t.addSecs(60)));
    ASSERT_TRUE(Adiciona(9, 1, t.addSecs(60)));
    QStandardItemModel dados;
    NovoCTEventoModel()->get(dados, idCTe);
    ASSERT_EQ(dados.rowCount(), 4);
    // Columns are found by header name, so their order may change. Starting at -1 also lets the
    // test prove that XML is absent.
    int cTipo = -1, cSeq = -1, cXml = -1;
    for (int c = 0; c < dados.columnCount(); ++c) {
        const QString nome = dados.headerData(c, Qt::Horizontal).toString();
        if (nome == QLatin1String("TIPO_DESCR")) cTipo = c;
        if (nome == QLatin1String("SEQUENCIA")) cSeq = c;
        if (nome == QLatin1String("XML")) cXml = c;
    }
    ASSERT_GE(cTipo, 0);
    ASSERT_GE(cSeq, 0);
    EXPECT_EQ(cXml, -1) << "o XML não vai para a lista";
    const struct {
        const char* tipo;
        int sequencia;
    } esperados[] = {{"Cancelamento", 1}, {"-", 1}, {"Carta de Correção", 2}, {"Carta de Correção", 1}};
    // Mesmo momento: a linha mais nova primeiro.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dados.index(i, cTipo).data().toString(), QString::fromUtf8(esperados[i].tipo)) << i;
        EXPECT_EQ(dados.index(i, cSeq).data().toInt(), esperados[i].sequencia) << i;
    }

    // Deleting the CT-e must take its four events along, with no separate delete.
    banco.Executa(QStringLiteral("DELETE FROM CTE WHERE ID = %1").arg(idCTe));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_EVENTOS")), 0);
}

} // namespace

}  // namespace ct_eventos_test
