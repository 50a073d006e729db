// Modelo de CT-e num banco embarcado de verdade: preparo de um CT-e novo,
// numeração pelo contador do CONFIG, gravação e alteração com as suas
// conferências, travas de edição, lista, carga e exclusão.
#include "tests/issuing_cte/CTeTeste.h"
#include "tests/support/DataHoraGravada.h"

#include <QStandardItemModel>

namespace {

// These tests drive the CT-e model end to end and check two outcomes: the rows it leaves in the
// database, read back by SQL, and the dialogs it raised. A typical test gets a record from
// preparaNovo or find, changes it through its setters and hands it to a new model with
// DefinirAcao, DefinirCT and salvar. A save refused by a check returns false with one warning,
// while a database error comes out as an EQuor exception. The numbering tests depend on two copies
// of the counter, the CONFIG row and the value Config holds in memory, and set them apart on
// purpose. Dialogs pile up in the shared recorder, so a test clears it before it expects an exact
// list.
class CTModel : public TesteCTe {
protected:
    // CT-e gravado direto no banco (sem o modelo), com o seu grupo IBS/CBS; devolve o ID.
    int InsereCT(int modelo, int serie, int nct, int situacao = 0, const QString& extras = QString(),
                 const QString& valoresExtras = QString())
    {
        // The row is committed before the IBS/CBS row is inserted through banco, because that
        // second insert refers to the new ID and must find a header other transactions can see.
        TQuorDB db;
        // Each arg call fills the lowest placeholder left, so the calls must stay in the order %1
        // to %6. extras and valoresExtras each get their leading comma here and must match item
        // for item: "DATA_EMISSAO, CSTAT" needs two values, such as a quoted date and 539.
        // RETURNING ID makes the insert yield a row, which is why it is run with Open.
        db.Query.SetSQL(QStringLiteral("INSERT INTO CTE (MODELO, SERIE, NCT, SITUACAO, DATA_CADASTRO, HORA_CADASTRO%1) "
                                       "VALUES (%2, %3, %4, %5, CURRENT_DATE, CURRENT_TIME%6) RETURNING ID")
                            .arg(extras.isEmpty() ? QString() : QStringLiteral(", ") + extras)
                            .arg(modelo)
                            .arg(serie)
                            .arg(nct)
                            .arg(situacao)
                            .arg(valoresExtras.isEmpty() ? QString() : QStringLiteral(", ") + valoresExtras));
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        banco.Executa(
            QStringLiteral("INSERT INTO CTE_IBSCBS (ID_CTE, CST, CCLASSTRIB, VBC) VALUES (%1, 0, '000001', 10)")
                .arg(id));
        return id;
    }
    // The table name is joined straight into the SQL, so pass fixed names. There is no WHERE: the
    // count covers rows from the model and from InsereCT alike.
    int Linhas(const QString& tabela) { return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ") + tabela)); }
};

TEST_F(CTModel, PreparaNovoPeloRegimeEPeloModelo)
{
    // The same RNTRC goes into the CONFIG table and into the in-memory Config, so the two sources
    // agree when the new CT-e is prepared.
    GravaConfig(QStringLiteral("NF_RNTRC"), QStringLiteral("12345678"));
    Config->SetNFRNTRC(QStringLiteral("12345678"));
    Config->SetNFSerie57(3);
    Config->SetNFSerie67(4);
    Config->LembraNFNumero(57, 120);
    Config->LembraNFNumero(67, 7);
    // Regimes 1 and 4 must start with CST 99 and the INDSN flag on, while 2 and 3 start with CST 0
    // and the flag off. Each round prepares a fresh CT-e, since the regime is taken at preparation
    // time.
    const struct {
        int regime;
        int cst;
        int indSN;
    } regimes[] = {{1, 99, 1}, {2, 0, 0}, {3, 0, 0}, {4, 99, 1}};
    for (const auto& r : regimes) {
        Config->SetRegime(r.regime);
        std::shared_ptr<ICT> ct;
        NovoCTModel()->preparaNovo(57, ct);
        EXPECT_EQ(ct->GetICMS_CST(), r.cst) << "regime " << r.regime;
        EXPECT_EQ(ct->GetICMS_INDSN(), r.indSN) << "regime " << r.regime;
        EXPECT_EQ(ct->GetCRT(), r.regime);
    }

    Config->SetNFAmbienteProducao(false);
    std::shared_ptr<ICT> cte;
    NovoCTModel()->preparaNovo(57, cte);
    EXPECT_EQ(cte->GetMODELO(), 57);
    EXPECT_EQ(cte->GetTPAMB(), 2);
    EXPECT_EQ(cte->GetRNTRC(), QStringLiteral("12345678"));
    EXPECT_EQ(cte->GetSERIE(), 3);
    // The number offered is the in-memory counter, 120 for model 57. It is a preview: the final
    // number is taken when the CT-e is saved.
    EXPECT_EQ(cte->GetNCT(), 120);
    EXPECT_EQ(cte->GetTPCTE(), 0);
    EXPECT_EQ(cte->GetMODAL(), 1);
    EXPECT_EQ(cte->GetTPEMIS(), 1);
    EXPECT_EQ(cte->GetTPIMP(), 1);
    EXPECT_EQ(cte->GetRETIRA(), 1);
    EXPECT_EQ(cte->GetINDIETOMA(), 9);
    EXPECT_EQ(cte->GetFORPAG(), 0);
    EXPECT_EQ(cte->GetINDGLOBALIZADO(), 0);

    Config->SetNFAmbienteProducao(true);
    std::shared_ptr<ICT> os;
    NovoCTModel()->preparaNovo(55, os); // qualquer outro modelo é CT-e OS
    // Series and number now come from the model 67 settings, 4 and 7, and the RNTRC stays empty
    // although one is configured.
    EXPECT_EQ(os->GetMODELO(), 67);
    EXPECT_EQ(os->GetTPAMB(), 1);
    EXPECT_TRUE(os->GetRNTRC().isEmpty());
    EXPECT_EQ(os->GetSERIE(), 4);
    EXPECT_EQ(os->GetNCT(), 7);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // Preparing leaves no row behind, so a CT-e the user gives up on needs no clean-up.
    EXPECT_EQ(Linhas(QStringLiteral("CTE")), 0);
}

TEST_F(CTModel, NumeracaoPeloContadorDeCadaModelo)
{
    // Sem a linha do contador: começa pela memória (1) e a linha fica com 2.
    ASSERT_TRUE(ValorConfig(QStringLiteral("NF_NUMERO_67")).isEmpty());
    std::shared_ptr<ICT> os;
    // The record passed in must come back carrying the number that was really stored, so the test
    // compares both the object and the row with 1.
    const int primeiroOS = NovoPeloModelo(67, &os);
    ASSERT_GT(primeiroOS, 0);
    EXPECT_EQ(os->GetNCT(), 1);
    EXPECT_EQ(NumeroDe(primeiroOS), 1);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_67")), QStringLiteral("2"));
    // The missing counter row has to be created exactly once; a second row for the same CAMPO
    // would leave the counter ambiguous.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_67'")), 1);

    // Seguidos, e o contador do banco manda (não o da memória).
    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("41"));
    // The row holds the next free number, not the last one used: starting at 41, the two saves
    // take 41 and 42 and leave 43. The model 67 counter must stay at 2 throughout.
    const int a = NovoPeloModelo(57);
    const int b = NovoPeloModelo(57);
    EXPECT_EQ(NumeroDe(a), 41);
    EXPECT_EQ(NumeroDe(b), 42);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("43"));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_67")), QStringLiteral("2"));
    EXPECT_EQ(Config->GetNFNumero57(), 43);

    // Um número já tomado na série (digitado à mão em outro CT-e) é pulado.
    InsereCT(57, 1, 43);
    InsereCT(57, 2, 44); // outra série não atrapalha
    // The counter stands at 43, but series 1 already has a 43, so the save moves on to 44 and
    // leaves 45. The 44 inserted in series 2 does not count as taken, because numbers are compared
    // within one series.
    const int c = NovoPeloModelo(57);
    EXPECT_EQ(NumeroDe(c), 44);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("45"));

    // Cada CT-e novo é rascunho, com usuário, ambiente, regime e um grupo IBS/CBS.
    Config->SetRegime(3);
    const int d = NovoPeloModelo(57);
    // The expected text reads as situation 0, user 1, environment 2, regime 3 and a matching date.
    // The date is worked out from UTC in the São Paulo zone instead of the machine's own: at 01:00
    // UTC on the 2nd it is still the 1st there, and a plain local date could differ by a day.
    EXPECT_EQ(Texto(QStringLiteral("SELECT SITUACAO || '|' || ID_USUARIO || '|' || TPAMB || '|' || CRT || '|' || "
                                   "IIF(DATA_CADASTRO = '%2', 'SIM', 'NAO') FROM CTE WHERE ID = %1")
                        .arg(d)
                        // O dia do estado da empresa (sem UF configurada, o de Brasília).
                        .arg(QDateTime::currentDateTimeUtc()
                                 .toTimeZone(QTimeZone("America/Sao_Paulo"))
                                 .date()
                                 .toString(Qt::ISODate))),
              QStringLiteral("0|1|2|3|SIM"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_IBSCBS WHERE ID_CTE = %1").arg(d)), 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Cadastro e clone gravam a data e a hora do relógio do estado da empresa
// (AC, -05:00): nem o relógio do servidor do banco nem o da máquina, em
// qualquer fuso.
TEST_F(CTModel, DataDoCadastroNoRelogioDoEstadoEmQualquerFuso)
{
    Config->SetUF(QStringLiteral("AC"));
    const char* const estado = "America/Rio_Branco";
    const QString cte = QStringLiteral("CTE");
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        // The zone object lives until the end of the iteration, so the save, the clone and both
        // checks run under the same machine zone. Moving it into a narrower scope would leave part
        // of the round in another zone.
        TFusoDaMaquina fuso(zona);
        const int id = NovoPeloModelo(57);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(GravadaAgoraNoFuso(cte, id, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"), estado));
        int copia = 0;
        ASSERT_TRUE(NovoCTModel()->clona(id, copia));
        EXPECT_TRUE(GravadaAgoraNoFuso(cte, copia, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"), estado));
    }
    // The joined warnings are printed on failure, since a false result from the save or the clone
    // would not say why by itself.
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('|')).toStdString();
}

// O contador do banco nunca volta: depois de gravar, só a memória acompanha
// o número que a reserva deixou no CONFIG, mesmo que a memória esteja atrás
// ou outra estação tenha avançado o contador.
TEST_F(CTModel, ContadorNuncaVoltaAtras)
{
    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("50"));
    // The memory is left far behind on purpose. A save numbered from memory would take 3, and one
    // that wrote its own memory back would pull the row down to 4; the test wants 50 used and 51
    // left in both places.
    Config->LembraNFNumero(57, 3);
    const int a = NovoPeloModelo(57);
    EXPECT_EQ(NumeroDe(a), 50);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("51"));
    EXPECT_EQ(Config->GetNFNumero57(), 51);

    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("80")); // outra estação tomou 51 a 79
    const int b = NovoPeloModelo(57);
    EXPECT_EQ(NumeroDe(b), 80);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("81"));

    // Outra estação toma cinco números logo depois da reserva (o gatilho faz
    // as vezes dela): depois de gravar, o contador fica onde ela o deixou.
    banco.Executa(
        QStringLiteral("CREATE TRIGGER TESTE_OUTRA_ESTACAO FOR CTE AFTER INSERT AS BEGIN "
                       "UPDATE CONFIG SET VALOR = CAST(VALOR AS INTEGER) + 5 WHERE CAMPO = 'NF_NUMERO_57'; END"));
    // The counter reads 81: the reservation takes it to 82, and the trigger then adds 5 during the
    // insert, giving 87. If the model wrote its own next number after saving, the row would drop
    // back to 82 and numbers the other station took would be handed out again.
    const int c = NovoPeloModelo(57);
    EXPECT_EQ(NumeroDe(c), 81);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("87"));
    banco.Executa(QStringLiteral("DROP TRIGGER TESTE_OUTRA_ESTACAO"));

    // Renumerar um rascunho à mão não mexe no contador.
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(a, ct);
    // The 10 is below the counter and free in the series, so the change is accepted, and the
    // counter must neither follow it down nor move on.
    ct->SetNCT(10);
    ASSERT_TRUE(Altera(ct));
    EXPECT_EQ(NumeroDe(a), 10);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("87"));
}

// Um CT-e que delega tudo a um CT de verdade; os filhos mudam um campo.
class TCTDelegado : public ICT {
public:
    explicit TCTDelegado(std::shared_ptr<ICT> real) : m_real(std::move(real)) {}
// The field list calls this macro once per field, and each call yields a getter and a setter that
// forward to the real record; regra and tamanho are part of the list's format and are not used
// here. A field added to the list is therefore delegated with no change in this class. Because of
// override, a signature that no longer matches the interface fails to compile.
#define BALVEX_TESTE_DELEGA(tipo, nome, regra, tamanho)                                                                \
    tipo Get##nome() const override                                                                                    \
    {                                                                                                                  \
        return m_real->Get##nome();                                                                                    \
    }                                                                                                                  \
    void Set##nome(CTTexto::Argumento<tipo> v) override                                                                \
    {                                                                                                                  \
        m_real->Set##nome(v);                                                                                          \
    }
    BALVEX_CT_CAMPOS(BALVEX_TESTE_DELEGA)
#undef BALVEX_TESTE_DELEGA
    std::shared_ptr<ICTIBSCBS> GetIBSCBS() const override
    {
        // The IBS/CBS group is forwarded by hand because the field list does not generate its
        // accessors. The caller gets the real record's group, not one owned by the wrapper.
        return m_real->GetIBSCBS();
    }
    void SetIBSCBS(std::shared_ptr<ICTIBSCBS> v) override
    {
        m_real->SetIBSCBS(std::move(v));
    }

private:
    // Ownership is shared with the test, which keeps its own pointer to the real record. Setters
    // called on the wrapper land there, so the test can tell afterwards whether a failed save
    // changed it.
    std::shared_ptr<ICT> m_real;
};

// Natureza maior que a coluna (60): o banco recusa a linha.
class TCTNatopLonga final : public TCTDelegado {
public:
    using TCTDelegado::TCTDelegado;
    // Overriding the getter hands the save 61 characters without going through the real record's
    // setter, so the refusal comes from the column limit itself.
    QString GetNATOP() const override { return QString(61, QLatin1Char('N')); }
};

// O número que a inclusão que falhou tomou fica com esta estação (o próximo
// CT-e dela o usa), e nenhuma linha fica.
TEST_F(CTModel, InclusaoQueFalhaNaoPerdeONumeroNemDeixaLinhas)
{
    GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("5"));
    std::shared_ptr<ICT> real;
    NovoCTModel()->preparaNovo(57, real);
    auto longa = std::make_shared<TCTNatopLonga>(real);
    QString erro;
    // The exception is caught by hand because its text is examined below. If nothing is thrown,
    // erro stays empty, splitting it gives one item instead of three, and the ASSERT stops the
    // test before it indexes the list.
    try {
        NovoCTModel()->DefinirAcao(1).DefinirCT(longa).salvar();
    } catch (const EQuor& e) {
        erro = e.Mensagem();
    }
    // The message is three lines parted by carriage returns: where it failed, what the user was
    // doing, and the database's own text. The first and last are checked by their opening alone,
    // since the source line and the database detail can vary.
    const QStringList linhas = erro.split(QChar(13));
    ASSERT_EQ(linhas.size(), 3) << erro.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("TCTModel - salvar: Linha: ")));
    EXPECT_EQ(linhas[1], QStringLiteral("Erro ao salvar o CT-e!"));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Erro: ")));
    // The counter keeps the step from 5 to 6 even though the insert was undone: the reservation
    // outlives the failed save.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("6"));
    EXPECT_EQ(Linhas(QStringLiteral("CTE")), 0);
    EXPECT_EQ(Linhas(QStringLiteral("CTE_IBSCBS")), 0);
    EXPECT_EQ(real->GetNCT(), Config->GetNFNumero57()); // o registro não mudou

    // Falha no grupo IBS/CBS, depois do cabeçalho: nada fica, nem o cabeçalho.
    banco.Executa(
        QStringLiteral("ALTER TABLE CTE_IBSCBS ADD CONSTRAINT CHK_TESTE_CCLASS CHECK (CCLASSTRIB <> 'FALHA')"));
    // The valid code is kept so the same record can be saved once the failure is over. This part
    // uses the real record, not the long-text wrapper, so the header passes and the failure
    // happens in the group. The code is set in lower case while the constraint refuses 'FALHA', so
    // the throw relies on the text reaching the table in upper case.
    const QString cClassTrib = real->GetIBSCBS()->GetCCLASSTRIB();
    real->GetIBSCBS()->SetCCLASSTRIB(QStringLiteral("falha"));
    EXPECT_THROW(NovoCTModel()->DefinirAcao(1).DefinirCT(real).salvar(), EQuor);
    // Still 6 after a second failure: the retry used the 5 held by the station again instead of
    // taking a new number. The last save below then stores that 5 with the counter unmoved, so the
    // sequence has no gap.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("6"));
    EXPECT_EQ(Linhas(QStringLiteral("CTE")), 0);

    // Sem a falha, o CT-e sai com o número que ficou com a estação.
    real->GetIBSCBS()->SetCCLASSTRIB(cClassTrib);
    int id = 0;
    ASSERT_TRUE(NovoCTModel()->DefinirAcao(1).DefinirCT(real).salvar(id));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT NCT FROM CTE WHERE ID = %1").arg(id)), 5);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("6"));
}

TEST_F(CTModel, ConferenciasAntesDoBanco)
{
    const int existente = NovoPeloModelo(57);
    ASSERT_GT(existente, 0);
    const QString contador = ValorConfig(QStringLiteral("NF_NUMERO_57"));
    // muda may be null when a case needs no change to the record, and comCT false means DefinirCT
    // is not called at all. acao is passed as it stands, with 1 for inclusion and 2 for
    // alteration.
    struct Caso {
        const char* nome;
        std::function<void(ICT&)> muda;
        int acao;
        bool comCT;
        QString aviso;
    };
    // The first case lacks both record and action and expects the message about the record, which
    // fixes the order of those two checks. The bad numbers are tried with action 2, because an
    // inclusion takes its number from the counter instead of the record.
    const Caso casos[] = {
        {"sem CT nem ação", nullptr, 0, false, QStringLiteral("O CT-e não foi informado para salvar!")},
        {"modelo 55", [](ICT& c) { c.SetMODELO(55); }, 1, true,
         QStringLiteral("Modelo do CT-e inválido (use 57 ou 67)!")},
        {"sem ação", nullptr, 0, true, QStringLiteral("Ação inválida para salvar o CT-e!")},
        {"ação 3", nullptr, 3, true, QStringLiteral("Ação inválida para salvar o CT-e!")},
        {"alterar sem ID", [](ICT& c) { c.SetID(0); }, 2, true, QStringLiteral("CT-e sem ID para editar!")},
        {"série 1000", [](ICT& c) { c.SetSERIE(1000); }, 1, true, QStringLiteral("Série inválida (use de 0 a 999)!")},
        {"série -1", [](ICT& c) { c.SetSERIE(-1); }, 2, true, QStringLiteral("Série inválida (use de 0 a 999)!")},
        {"número 1000000000", [](ICT& c) { c.SetNCT(1000000000); }, 2, true,
         QStringLiteral("Número do CT-e inválido (use de 1 a 999999999)!")},
        {"número -1", [](ICT& c) { c.SetNCT(-1); }, 2, true,
         QStringLiteral("Número do CT-e inválido (use de 1 a 999999999)!")},
    };
    for (const Caso& c : casos) {
        dialogos.Limpa();
        std::shared_ptr<ICT> ct;
        NovoCTModel()->find(existente, ct);
        // This text marks the record: if a refused save reached the database, it would show up in
        // the NATOP query after the loop, which expects NULL.
        ct->SetNATOP(QStringLiteral("NÃO GRAVAR"));
        if (c.muda) c.muda(*ct);
        auto model = NovoCTModel();
        model->DefinirAcao(c.acao);
        if (c.comCT) model->DefinirCT(ct);
        // Starting from -1 shows that salvar itself sets the output to 0 on refusal; starting from
        // 0 would prove nothing.
        int id = -1;
        EXPECT_FALSE(model->salvar(id)) << c.nome;
        EXPECT_EQ(id, 0) << c.nome;
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso}) << c.nome;
    }
    // One row means the refused inclusions added none, and the unchanged counter below means they
    // took no number either. The checks must therefore run before the reservation.
    EXPECT_EQ(Linhas(QStringLiteral("CTE")), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT NATOP FROM CTE")), QStringLiteral("<NULL>"));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), contador);

    // Os limites aceitos: série 999 e número 999999999 (este só na alteração).
    dialogos.Limpa();
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(existente, ct);
    ct->SetSERIE(999);
    ct->SetNCT(999999999);
    EXPECT_TRUE(Altera(ct));
    EXPECT_EQ(NumeroDe(existente), 999999999);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(CTModel, AlteracaoConfereSerieENumeroEGuardaOQueNaoMuda)
{
    Config->SetRegime(1);
    Config->SetNFAmbienteProducao(false);
    // On a fresh counter these two get numbers 1 and 2. The model 67 row then takes 1 + 10 = 11,
    // the number the second CT-e moves to later without a clash.
    const int a = NovoPeloModelo(57);
    const int b = NovoPeloModelo(57);
    InsereCT(67, 1, NumeroDe(a) + 10); // o mesmo número em outro modelo não atrapalha

    // Número 0 mantém o gravado.
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(b, ct);
    ct->SetNCT(0);
    ct->SetNATOP(QStringLiteral("frete"));
    ASSERT_TRUE(Altera(ct));
    EXPECT_EQ(NumeroDe(b), 2);

    // A série e o número de outro CT-e do mesmo modelo: recusado, nada gravado.
    dialogos.Limpa();
    // The record now claims series 1, number 1, which belongs to the first CT-e. The refusal must
    // cover the whole row, so NATOP keeps the earlier value, stored in upper case.
    ct->SetNCT(NumeroDe(a));
    ct->SetNATOP(QStringLiteral("outra"));
    EXPECT_FALSE(Altera(ct));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral(
                  "Já existe CT-e modelo 57, série 1, número 1 — escolha outra série ou outro número.")});
    EXPECT_EQ(Texto(QStringLiteral("SELECT NATOP FROM CTE WHERE ID = %1").arg(b)), QStringLiteral("FRETE"));

    // Num número livre, ou noutra série, passa.
    dialogos.Limpa();
    ct->SetNCT(11);
    EXPECT_TRUE(Altera(ct));
    // Number 1 was refused in series 1 but is accepted in series 2: uniqueness is judged on model,
    // series and number together.
    ct->SetNCT(1);
    ct->SetSERIE(2);
    EXPECT_TRUE(Altera(ct));
    EXPECT_EQ(Texto(QStringLiteral("SELECT SERIE || '-' || NCT FROM CTE WHERE ID = %1").arg(b)), QStringLiteral("2-1"));

    // Modelo, usuário, ambiente e regime não mudam na alteração.
    Config->SetNFAmbienteProducao(true);
    // The new values are offered both ways, through Config and through the record's setters, yet
    // the row must keep those from its creation: model 57, user 1, environment 2, regime 1. The
    // save still succeeds with no warning, so these fields are ignored, not refused.
    Config->SetRegime(3);
    Config->SetUsuarioID(9);
    ct->SetMODELO(67);
    ct->SetTPAMB(1);
    ct->SetCRT(3);
    EXPECT_TRUE(Altera(ct));
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT MODELO || '|' || ID_USUARIO || '|' || TPAMB || '|' || CRT FROM CTE WHERE ID = %1")
                  .arg(b)),
        QStringLiteral("57|1|2|1"));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Um CT-e que saiu do rascunho (outra estação o transmitiu) não é gravado:
// nem o cabeçalho nem o grupo IBS/CBS, e salvar diz false com o motivo.
TEST_F(CTModel, AlteracaoDeCTeQueNaoEMaisEditavelNaoGravaNada)
{
    const struct {
        int situacao;
        QString aviso;
    } casos[] = {
        {2, QStringLiteral("Este CT-e está autorizado e não pode mais ser alterado!")},
        {1, QStringLiteral("Este CT-e está sendo transmitido e não pode mais ser alterado!")},
        {4, QStringLiteral("Este CT-e está cancelado e não pode mais ser alterado!")},
        {5, QStringLiteral("Este CT-e está denegado e não pode mais ser alterado!")},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        const int id = NovoPeloModelo(57);
        std::shared_ptr<ICT> ct;
        NovoCTModel()->find(id, ct);
        // The situation changes in the database after the record was loaded, so the object still
        // looks like a draft. The save has to consult the stored situation; trusting the object
        // would let the change through.
        MudaSituacao(id, c.situacao);
        ct->SetNATOP(QStringLiteral("MUDOU"));
        ct->GetIBSCBS()->SetCST(200);
        ct->GetIBSCBS()->SetVBC(Currency(999));
        int saida = -1;
        EXPECT_FALSE(NovoCTModel()->DefinirAcao(2).DefinirCT(ct).salvar(saida)) << c.situacao;
        EXPECT_EQ(saida, 0);
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
        EXPECT_EQ(Texto(QStringLiteral("SELECT NATOP FROM CTE WHERE ID = %1").arg(id)), QStringLiteral("<NULL>"));
        // The group was changed in memory to CST 200 and base 999, so the original zeros show that
        // the lock covers the child table as well as the header.
        EXPECT_EQ(Texto(QStringLiteral("SELECT CST || '|' || VBC FROM CTE_IBSCBS WHERE ID_CTE = %1").arg(id)),
                  QStringLiteral("0|0.0000"));
    }

    // Rejeitado continua editável, com o grupo IBS/CBS.
    dialogos.Limpa();
    const int rejeitado = NovoPeloModelo(57);
    MudaSituacao(rejeitado, 3, 539);
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(rejeitado, ct);
    ct->SetNATOP(QStringLiteral("corrigido"));
    ct->GetIBSCBS()->SetCST(200);
    EXPECT_TRUE(Altera(ct));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CST FROM CTE_IBSCBS WHERE ID_CTE = %1").arg(rejeitado)),
              QStringLiteral("200"));
    // Saving a rejected CT-e leaves its situation at 3; it does not turn back into a draft.
    EXPECT_EQ(Situacao(rejeitado), 3);

    // Apagado no meio do caminho.
    banco.Executa(QStringLiteral("DELETE FROM CTE WHERE ID = %1").arg(rejeitado));
    dialogos.Limpa();
    EXPECT_FALSE(Altera(ct));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O CT-e deste registro não existe mais!")});
}

TEST_F(CTModel, GravaECarregaOsCampos)
{
    std::shared_ptr<ICT> ct;
    NovoCTModel()->preparaNovo(67, ct);
    ct->SetCFOP(QStringLiteral("5357"));
    ct->SetNATOP(QStringLiteral("Transporte de pessoas"));
    ct->SetTPSERV(6);
    ct->SetCMUNINI(3550308);
    ct->SetXMUNINI(QStringLiteral("São Paulo"));
    ct->SetUFINI(QStringLiteral("sp"));
    // Punctuation is dropped on the way in: the text comes back as the 14 digits 12345678000195.
    // Other texts here come back in upper case, while the e-mail comes back in lower case.
    ct->SetTOMA_CNPJCPF(QStringLiteral("12.345.678/0001-95"));
    ct->SetTOMA_XFANT(QStringLiteral("Fantasia"));
    ct->SetTOMA_ISUF(QStringLiteral("200123456"));
    ct->SetTOMA_EMAIL(QStringLiteral("A@B.COM"));
    ct->SetTOMA_CEP(1310100);
    ct->SetDEST_ISUF(QStringLiteral("123"));
    ct->SetREC_XNOME(QStringLiteral("Recebedor"));
    // DeBruto takes the amount in ten-thousandths, so 12345678 is 1234.5678. The values 5 and -1
    // used below are 0.0005 and -0.0001, the smallest steps, which would expose rounding or a lost
    // sign.
    ct->SetVTPREST(Currency::DeBruto(12345678));
    ct->SetQCARGA(Currency::DeBruto(5));
    ct->SetXDESCSERV(QStringLiteral("Fretamento eventual"));
    ct->SetDPREV(QDate(2026, 4, 2));
    ct->SetDHVIAGEM(QDateTime(QDate(2026, 4, 1), QTime(7, 45, 30)));
    ct->SetVEIC_PLACA(QStringLiteral("abc1d23"));
    ct->SetICMS_PICMS(Currency::DeBruto(120000));
    ct->SetDIF_VICMSUFINI(Currency::DeBruto(-1));
    ct->SetXCARACAD(QStringLiteral("caracteristica"));
    ct->SetXOBS(QStringLiteral("observação"));
    ct->SetDESTCALC(QStringLiteral("campinas"));
    // Brancos gravam NULL; o município 0 também.
    ct->SetXEMI(QStringLiteral("   "));
    ct->SetCMUNFIM(0);
    auto g = ct->GetIBSCBS();
    g->SetCST(200);
    g->SetCCLASSTRIB(QStringLiteral("200001"));
    g->SetVBC(Currency::DeBruto(1000000));
    g->SetPALIQEFET_CBS(Currency::DeBruto(9000));
    g->SetIS_CST(0);
    g->SetIS_VALOR(Currency::DeBruto(1));
    int id = 0;
    ASSERT_TRUE(NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar(id));

    // Joining NULL to text in SQL gives NULL, so each column is wrapped in COALESCE. The -1 tells
    // a real NULL from a stored 0, which matters because a municipality of 0 reads back as 0
    // either way.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(XEMI, '<NULL>') || '|' || COALESCE(CMUNFIM, -1) || '|' || "
                                   "COALESCE(TOMA_XNOME, '<NULL>') || '|' || COALESCE(DEST_CEP, -1) FROM CTE")),
              QStringLiteral("<NULL>|-1|<NULL>|-1"));
    // O código de classificação do IS vai mesmo em branco.
    EXPECT_EQ(Texto(QStringLiteral("SELECT '[' || IS_CCLASSTRIB || ']' FROM CTE_IBSCBS")), QStringLiteral("[]"));

    std::shared_ptr<ICT> lido;
    NovoCTModel()->find(id, lido);
    EXPECT_EQ(lido->GetID(), id);
    EXPECT_EQ(lido->GetMODELO(), 67);
    EXPECT_EQ(lido->GetNCT(), 1);
    EXPECT_EQ(lido->GetVERSAO(), 1);
    EXPECT_EQ(lido->GetCFOP(), QStringLiteral("5357"));
    EXPECT_EQ(lido->GetNATOP(), QStringLiteral("TRANSPORTE DE PESSOAS"));
    EXPECT_EQ(lido->GetTPSERV(), 6);
    EXPECT_EQ(lido->GetCMUNINI(), 3550308);
    EXPECT_EQ(lido->GetXMUNINI(), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(lido->GetUFINI(), QStringLiteral("SP"));
    EXPECT_EQ(lido->GetTOMA_CNPJCPF(), QStringLiteral("12345678000195"));
    EXPECT_EQ(lido->GetTOMA_XFANT(), QStringLiteral("FANTASIA"));
    EXPECT_EQ(lido->GetTOMA_ISUF(), QStringLiteral("200123456"));
    EXPECT_EQ(lido->GetTOMA_EMAIL(), QStringLiteral("a@b.com"));
    EXPECT_EQ(lido->GetTOMA_CEP(), 1310100);
    EXPECT_EQ(lido->GetDEST_ISUF(), QStringLiteral("123"));
    EXPECT_EQ(lido->GetREC_XNOME(), QStringLiteral("RECEBEDOR"));
    EXPECT_EQ(lido->GetVTPREST(), Currency::DeBruto(12345678));
    EXPECT_EQ(lido->GetQCARGA(), Currency::DeBruto(5));
    EXPECT_EQ(lido->GetXDESCSERV(), QStringLiteral("FRETAMENTO EVENTUAL"));
    EXPECT_EQ(lido->GetDPREV(), QDate(2026, 4, 2));
    EXPECT_EQ(lido->GetDHVIAGEM(), QDateTime(QDate(2026, 4, 1), QTime(7, 45, 30)));
    EXPECT_EQ(lido->GetVEIC_PLACA(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(lido->GetICMS_PICMS(), Currency::DeBruto(120000));
    EXPECT_EQ(lido->GetDIF_VICMSUFINI(), Currency::DeBruto(-1));
    EXPECT_EQ(lido->GetXCARACAD(), QStringLiteral("CARACTERISTICA"));
    EXPECT_EQ(lido->GetXOBS(), QStringLiteral("OBSERVAÇÃO"));
    EXPECT_EQ(lido->GetDESTCALC(), QStringLiteral("CAMPINAS"));
    EXPECT_TRUE(lido->GetXEMI().isEmpty());
    EXPECT_EQ(lido->GetCMUNFIM(), 0);
    EXPECT_EQ(lido->GetSITUACAO(), 0);
    EXPECT_FALSE(lido->GetDATA_EMISSAO().isValid());
    // A carga não lê as datas de cadastro.
    EXPECT_FALSE(lido->GetDATA_CADASTRO().isValid());
    EXPECT_FALSE(lido->GetHORA_CADASTRO().isValid());
    const auto lg = lido->GetIBSCBS();
    // The test did not set the group's link to its header, so this shows that the save filled it
    // in with the new ID.
    EXPECT_EQ(lg->GetID_CTE(), id);
    EXPECT_GT(lg->GetID(), 0);
    EXPECT_EQ(lg->GetCST(), 200);
    EXPECT_EQ(lg->GetCCLASSTRIB(), QStringLiteral("200001"));
    EXPECT_EQ(lg->GetVBC(), Currency::DeBruto(1000000));
    EXPECT_EQ(lg->GetPALIQEFET_CBS(), Currency::DeBruto(9000));
    EXPECT_EQ(lg->GetIS_VALOR(), Currency::DeBruto(1));

    // ID que não existe: registro novo (ID 0); sem grupo IBS/CBS: o grupo padrão.
    NovoCTModel()->find(id + 100, lido);
    // lido still held the model 67 record from the previous load. ID 0 and model 57 show that find
    // put a new record in its place instead of leaving old data there.
    EXPECT_EQ(lido->GetID(), 0);
    EXPECT_EQ(lido->GetMODELO(), 57);
    banco.Executa(QStringLiteral("DELETE FROM CTE_IBSCBS"));
    NovoCTModel()->find(id, lido);
    EXPECT_EQ(lido->GetID(), id);
    EXPECT_EQ(lido->GetIBSCBS()->GetCST(), 0);
    EXPECT_EQ(lido->GetIBSCBS()->GetID(), 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(CTModel, ListaDoPeriodoComStatus)
{
    const QDate hoje = QDate::currentDate();
    // Builds a quoted ISO date, ready to be placed in the VALUES list.
    auto data = [](const QDate& d) {
        return QStringLiteral("'") + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("'");
    };
    const int a = InsereCT(57, 1, 1, 2, QStringLiteral("DATA_EMISSAO, CSTAT, VTPREST, TOMA_XNOME, XML"),
                           data(hoje.addDays(-2)) + QStringLiteral(", 100, 150.25, 'TOMADOR A', '<cteProc/>'"));
    // With no issue date, this row must be listed by its registration date, which is today. The
    // blank payer name must come out empty.
    const int b = InsereCT(57, 1, 2, 0, QStringLiteral("TOMA_XNOME"), QStringLiteral("'   '"));
    const int c =
        InsereCT(57, 1, 3, 3, QStringLiteral("DATA_EMISSAO, CSTAT"), data(hoje.addDays(-2)) + QStringLiteral(", 539"));
    const int d = InsereCT(57, 1, 4, 7, QStringLiteral("DATA_EMISSAO"), data(hoje.addDays(-1)));
    InsereCT(57, 1, 5, 2, QStringLiteral("DATA_EMISSAO"), data(hoje.addDays(-40))); // fora do período
    InsereCT(67, 1, 6, 0);                                                          // outro modelo

    QStandardItemModel dados;
    NovoCTModel()->get(dados, 57, hoje.addDays(-10), hoje);
    // Columns are found by header text, so the tests do not depend on their order in the query. An
    // absent column gives -1, which the loop below reports by name.
    auto col = [&dados](const QString& nome) {
        for (int i = 0; i < dados.columnCount(); ++i)
            if (dados.headerData(i, Qt::Horizontal).toString() == nome) return i;
        return -1;
    };
    auto valor = [&](int linha, const char* nome) {
        return dados.data(dados.index(linha, col(QString::fromLatin1(nome))));
    };
    for (const char* nome : {"ID", "MODELO", "SERIE", "NCT", "CHAVE", "NPROT", "DATA", "SITUACAO", "CSTAT", "XMOTIVO",
                             "VTPREST", "TOMADOR", "STATUS"})
        EXPECT_GE(col(QString::fromLatin1(nome)), 0) << nome;
    // This has to be an ASSERT, as the checks that follow read rows 0 to 3.
    ASSERT_EQ(dados.rowCount(), 4);
    // Hoje: b (cadastro); ontem: d; anteontem: c e a, ID maior primeiro.
    QList<int> ids;
    for (int r = 0; r < 4; ++r) ids << valor(r, "ID").toInt();
    // The order is newest date first, then highest ID: the rejected row and the authorised one
    // share a date, and the rejected one was inserted later.
    EXPECT_EQ(ids, (QList<int>{b, d, c, a}));
    EXPECT_EQ(valor(0, "STATUS").toString(), QStringLiteral("Rascunho"));
    EXPECT_EQ(valor(0, "DATA").toDate(), hoje);
    EXPECT_TRUE(valor(0, "TOMADOR").toString().isEmpty());
    EXPECT_EQ(valor(1, "STATUS").toString(), QStringLiteral("-"));
    // Rows with a CSTAT show it in brackets after the label; the draft has none and shows the
    // label alone. Situation 7 matches no label and gives a dash.
    EXPECT_EQ(valor(2, "STATUS").toString(), QStringLiteral("Rejeitado [539]"));
    EXPECT_EQ(valor(3, "STATUS").toString(), QStringLiteral("Autorizado [100]"));
    EXPECT_EQ(valor(3, "TOMADOR").toString(), QStringLiteral("TOMADOR A"));
    // The 150.25 inserted equals 1502500 ten-thousandths. In the next check, an amount that was
    // not filled in must read as zero.
    EXPECT_EQ(Currency::DeTexto(valor(3, "VTPREST").toString()), Currency::DeBruto(1502500));
    EXPECT_EQ(Currency::DeTexto(valor(0, "VTPREST").toString()), Currency());

    EXPECT_EQ(NovoCTModel()->pendentes(57), 2); // b (rascunho) e c (rejeitado)
    // Situation 7 was not counted as pending, but being transmitted is, so the same row raises the
    // total from 2 to 3. The two authorised rows stay out of it.
    MudaSituacao(d, 1);
    EXPECT_EQ(NovoCTModel()->pendentes(57), 3);
    EXPECT_EQ(NovoCTModel()->pendentes(67), 1);
}

TEST_F(CTModel, ExcluiSoRascunho)
{
    const int rascunho = NovoPeloModelo(57);
    const int rejeitado = NovoPeloModelo(57);
    MudaSituacao(rejeitado, 3);
    // A component row is attached so that the deletion has to clear this child table too, along
    // with the IBS/CBS group.
    banco.Executa(QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP) VALUES (%1, 'FRETE', 10)").arg(rascunho));

    // A refusal for situation, or for a row already gone, returns false without a dialog, so the
    // caller has to tell the user. An ID of 0, tried at the end, does raise a warning.
    EXPECT_FALSE(NovoCTModel()->exclui(rejeitado));
    EXPECT_TRUE(NovoCTModel()->exclui(rascunho));
    EXPECT_FALSE(NovoCTModel()->exclui(rascunho)); // já não existe
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(Linhas(QStringLiteral("CTE")), 1);
    EXPECT_EQ(Linhas(QStringLiteral("CTE_COMP")), 0);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_IBSCBS WHERE ID_CTE = %1").arg(rascunho)), 0);
    // O número de um rascunho apagado não volta ao contador.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_57")), QStringLiteral("3"));

    EXPECT_FALSE(NovoCTModel()->exclui(0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("CT-e sem ID para excluir!")});
}

TEST_F(CTModel, TravasDeEdicao)
{
    EXPECT_TRUE(LiberaEdicaoCTe(0));
    EXPECT_TRUE(LiberaEdicaoCTe(3));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // Each refusal adds its own warning. Situation 7 has no wording of its own and falls into the
    // unknown case, so an unexpected value locks the CT-e instead of opening it.
    EXPECT_FALSE(LiberaEdicaoCTe(1));
    EXPECT_FALSE(LiberaEdicaoCTe(7));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Este CT-e está sendo transmitido e não pode mais ser alterado!"),
                           QStringLiteral("Este CT-e está em situação desconhecida e não pode mais ser alterado!")}));
    EXPECT_TRUE(dialogos.Dialogos().first().Titulo.startsWith(QStringLiteral("model.cte - LiberaEdicaoCTe: Linha: ")));

    dialogos.Limpa();
    // ID 0 is refused silently, unlike an ID whose row has vanished, which warns at the end of
    // this test.
    EXPECT_FALSE(CTEmEdicao(0));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    const int id = NovoPeloModelo(57);
    banco.Executa(QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP) VALUES (%1, 'FRETE', 10)").arg(id));
    // The table holds just the component inserted above, so the highest ID is that row's.
    const int comp = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CTE_COMP")));
    EXPECT_TRUE(CTEmEdicao(id));
    // The lock is reached from the child's ID: the function finds the CT-e that owns the row and
    // applies the same rule to it.
    EXPECT_TRUE(CTEmEdicaoPeloFilho(QStringLiteral("CTE_COMP"), comp));
    EXPECT_FALSE(CTEmEdicaoPeloFilho(QStringLiteral("CTE_COMP"), 0));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // O nome da tabela vai no SQL: só as filhas do CT-e passam.
    EXPECT_THROW(CTEmEdicaoPeloFilho(QStringLiteral("CTE_COMP F WHERE 1=1 OR"), comp), EQuor);
    EXPECT_THROW(CTEmEdicaoPeloFilho(QStringLiteral("NF_ITENS"), comp), EQuor);

    MudaSituacao(id, 2);
    EXPECT_FALSE(CTEmEdicao(id));
    // The table name is given in lower case here and is still accepted, so the list of child
    // tables is matched without regard to case.
    EXPECT_FALSE(CTEmEdicaoPeloFilho(QStringLiteral("cte_comp"), comp));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Este CT-e está autorizado e não pode mais ser alterado!"),
                           QStringLiteral("Este CT-e está autorizado e não pode mais ser alterado!")}));

    dialogos.Limpa();
    banco.Executa(QStringLiteral("DELETE FROM CTE WHERE ID = %1").arg(id));
    // With the header gone, the two paths word the refusal differently: the lookup by child ID
    // cannot tell a missing child from a missing CT-e, so its message covers both.
    EXPECT_FALSE(CTEmEdicao(id));
    EXPECT_FALSE(CTEmEdicaoPeloFilho(QStringLiteral("CTE_COMP"), comp));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("O CT-e deste registro não existe mais!"),
                           QStringLiteral("O registro não existe mais, ou o CT-e dele foi excluído!")}));
}

} // namespace
