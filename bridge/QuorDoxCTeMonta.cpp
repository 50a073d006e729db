// Conferência do CT-e gravado antes da transmissão e a montagem do
// documento do motor pela linha do banco (com as linhas filhas).
#include "bridge/QuorDoxCTe.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxNF.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteCTe.h"
#include "issuing/cte/dbo.cte.h"
#include "platform/EstadosBR.h"
#include "data/QuorConfigPapel.h"

#include <QStringList>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Chaves e inscrições conferidas pelas rotinas da ponte (sem estado).
TDoxTools Ponte;
// Currency keeps four decimal places, so the raw value 50 is 0.0050. Difere uses it as its
// threshold.
const Currency MeioCentavo = Currency::DeBruto(50); // 0,005

// Compares two amounts as money rounded to cents would look. The sign is dropped first, so the
// order of the arguments does not matter. A gap of 0.0049 counts as equal and one of 0.0050 as
// different; 120.00 against 120.01 therefore differs.
bool Difere(Currency a, Currency b)
{
    const Currency d = a - b;
    return (d < Currency() ? -d : d) >= MeioCentavo;
}

QString Valor(Currency v)
{
    return v.ParaTextoBR(2, true);
}

// Tamanho em bytes do texto em UTF-8 (a letra acentuada conta 2).
qsizetype Bytes(const QString& texto)
{
    return texto.toUtf8().size();
}

QString Digitos(const QString& texto)
{
    return Tools->SoNumeros(texto, true);
}

bool Vazio(const QString& texto)
{
    return Tools->TextoVazio(texto);
}

// Regras que se repetem: município e participante.
class TColetor {
public:
    // One line per problem found. ValidaCTe passes the CT-e only if this list is still empty at
    // the end, so adding a line here is what blocks the transmission.
    QStringList linhas;

    void Add(const QString& linha) { linhas << linha; }

    // The three tests are independent, so a blank municipality produces three lines at once. The
    // code must have 7 digits, which the numeric range enforces. The label is put at the front of
    // the message because the same rules run for the places of dispatch, start and end.
    void Municipio(const QString& rotulo, int codigo, const QString& nome, const QString& uf)
    {
        if (codigo < 1000000 || codigo > 9999999)
            Add(QStringLiteral("- %1: código do IBGE do município não informado (são 7 dígitos).").arg(rotulo));
        if (Bytes(AparaControles(nome)) < 2)
            Add(QStringLiteral("- %1: nome do município não informado.").arg(rotulo));
        if (AparaControles(uf).size() != 2) Add(QStringLiteral("- %1: UF não informada.").arg(rotulo));
    }

    // Runs the shared rules for one party and adds a line for each rule that fails, without
    // stopping at the first. The required length of name, street, district and city is counted in
    // UTF-8 bytes after AparaControles, not in letters.
    void Participante(const QString& rotulo, bool obrigatorio, const QString& documento, const QString& nome,
                      const QString& logradouro, const QString& numero, const QString& bairro, int cMun,
                      const QString& xMun, const QString& uf, int cep, const QString& ie)
    {
        const QString doc = Tools->LimpaDoc(documento);
        // An optional party counts as absent when name and document are both blank, even if
        // address fields are filled. Filling either of the two makes the whole set of rules below
        // apply, as for a required party.
        if (!obrigatorio && Vazio(nome) && doc.isEmpty()) return;
        if (Bytes(AparaControles(nome)) < 2)
            Add(QStringLiteral("- %1: nome não informado (o leiaute pede de 2 a 60 caracteres).").arg(rotulo));
        // After cleaning, 11 characters means CPF and 14 means CNPJ. An empty document falls to
        // the next branch, so the user reads "not informed" rather than "invalid".
        if (!doc.isEmpty() && doc.size() != 11 && doc.size() != 14)
            Add(QStringLiteral("- %1: CPF/CNPJ inválido.").arg(rotulo));
        else if (doc.isEmpty())
            Add(QStringLiteral("- %1: CPF/CNPJ não informado.").arg(rotulo));
        if (Bytes(AparaControles(logradouro)) < 2) Add(QStringLiteral("- %1: logradouro não informado.").arg(rotulo));
        if (Vazio(numero)) Add(QStringLiteral("- %1: número não informado.").arg(rotulo));
        if (Bytes(AparaControles(bairro)) < 2) Add(QStringLiteral("- %1: bairro não informado.").arg(rotulo));
        if (cMun < 1000000 || cMun > 9999999)
            Add(QStringLiteral("- %1: código do IBGE do município não informado (são 7 dígitos).").arg(rotulo));
        if (Bytes(AparaControles(xMun)) < 2)
            Add(QStringLiteral("- %1: nome do município não informado.").arg(rotulo));
        if (AparaControles(uf).size() != 2) Add(QStringLiteral("- %1: UF não informada.").arg(rotulo));
        // The CEP is held as an integer, so a leading zero is lost: 01001-000 arrives as 1001000.
        // That is why the lower limit has seven digits while the upper one has eight.
        if (cep < 1000000 || cep > 99999999)
            Add(QStringLiteral("- %1: CEP não informado (no CT-e o CEP é obrigatório em todo endereço).").arg(rotulo));
        const QString ieAparada = AparaControles(ie);
        const QString ufAparada = AparaControles(uf);
        // The state registration is optional here, and the word ISENTO is accepted in any letter
        // case. The check depends on the state, so it waits for a two-letter UF; a bad UF has
        // already been reported by the test above.
        if (!ieAparada.isEmpty() && ieAparada.toUpper() != QLatin1String("ISENTO") && ufAparada.size() == 2 &&
            !Ponte.ValidaIE(ufAparada, ieAparada))
            Add(QStringLiteral("- %1: inscrição estadual inválida para a UF %2.").arg(rotulo, ufAparada));
    }
};

// Expands to the ten getters of one party, in the exact order of the parameters of Participante
// from documento to ie. P is the field prefix with its underscore: REM_ gives ct.GetREM_CNPJCPF()
// and so on. Most of the arguments are strings, so swapping two of them would still compile and
// would only show up as wrong messages.
#define BALVEX_PARTE_CT(ct, P)                                                                                        \
    ct.Get##P##CNPJCPF(), ct.Get##P##XNOME(), ct.Get##P##XLGR(), ct.Get##P##NRO(), ct.Get##P##XBAIRRO(),           \
        ct.Get##P##CMUN(), ct.Get##P##XMUN(), ct.Get##P##UF(), ct.Get##P##CEP(), ct.Get##P##IE()

// Asks for the amounts that the chosen taxation needs. The codes are those of the row, and 91
// (ICMS owed to another state) and 99 (Simples Nacional) are handled next to the ordinary CSTs.
// MontaCTe switches on the same codes to fill the XML group, so a code added to one switch has to
// be added to the other.
void ConfereICMS(const ICT& ct, TColetor& c)
{
    const Currency zero;
    // Written as "not greater than zero" so that a negative amount is reported along with a zero
    // one. The literals are plain char strings with accents, hence the conversion from UTF-8.
    auto falta = [&](Currency v, const char* texto) {
        if (!(v > zero)) c.Add(QString::fromUtf8(texto));
    };
    switch (ct.GetICMS_CST()) {
    case 0:
        falta(ct.GetICMS_VBC(), "- ICMS 00: base de cálculo não informada.");
        falta(ct.GetICMS_PICMS(), "- ICMS 00: alíquota não informada.");
        falta(ct.GetICMS_VICMS(), "- ICMS 00: valor do ICMS não informado.");
        break;
    case 20:
        falta(ct.GetICMS_PREDBC(), "- ICMS 20: percentual de redução da base não informado.");
        falta(ct.GetICMS_VBC(), "- ICMS 20: base de cálculo não informada.");
        falta(ct.GetICMS_PICMS(), "- ICMS 20: alíquota não informada.");
        falta(ct.GetICMS_VICMS(), "- ICMS 20: valor do ICMS não informado.");
        break;
    // These three codes carry no base, rate or tax amount, so nothing is demanded here. The
    // exemption amount and its benefit code are still checked after the switch.
    case 40:
    case 41:
    case 51:
        break;
    case 60:
        falta(ct.GetICMS_VBCSTRET(), "- ICMS 60: base de cálculo retida não informada.");
        falta(ct.GetICMS_VICMSSTRET(), "- ICMS 60: valor do ICMS retido não informado.");
        falta(ct.GetICMS_PICMSSTRET(), "- ICMS 60: alíquota do ICMS retido não informada.");
        break;
    case 90:
        falta(ct.GetICMS_VBC(), "- ICMS 90: base de cálculo não informada.");
        falta(ct.GetICMS_PICMS(), "- ICMS 90: alíquota não informada.");
        falta(ct.GetICMS_VICMS(), "- ICMS 90: valor do ICMS não informado.");
        break;
    case 91:
        falta(ct.GetICMS_VBC_OUTRAUF(), "- ICMS devido a outra UF: base de cálculo não informada.");
        falta(ct.GetICMS_PICMS_OUTRAUF(), "- ICMS devido a outra UF: alíquota não informada.");
        falta(ct.GetICMS_VICMS_OUTRAUF(), "- ICMS devido a outra UF: valor do ICMS não informado.");
        break;
    case 99:
        if (ct.GetICMS_INDSN() != 1) c.Add(QStringLiteral("- ICMS do Simples Nacional: o indicador indSN tem de ser 1."));
        break;
    default:
        c.Add(QStringLiteral("- Tributação do ICMS não escolhida na aba Tributação ICMS."));
    }

    // The exempted amount and cBenef must come as a pair. An amount of zero with a code is
    // refused, and so is an amount with a code shorter than 8 bytes. With both blank the two
    // blocks below add nothing.
    const bool comDesoneracao = ct.GetICMS_VICMSDESON() > zero;
    if (!comDesoneracao && !Vazio(ct.GetICMS_CBENEF()))
        c.Add(QStringLiteral("- ICMS: código do benefício (cBenef) preenchido sem valor desonerado. O Dox só manda os "
                             "dois juntos — informe o valor ou apague o código."));
    if (comDesoneracao) {
        if (Bytes(AparaControles(ct.GetICMS_CBENEF())) < 8)
            c.Add(QStringLiteral("- ICMS: com valor desonerado informado, o código do benefício (cBenef) é "
                                 "obrigatório e tem no mínimo 8 caracteres."));
        // MontaCTe copies the exempted amount into the groups for 20, 40/41/51, 60, 90 and 91, but
        // not into those for 00 and 99. Without this test the amount would vanish from the
        // document without notice.
        if (ct.GetICMS_CST() == 0 || ct.GetICMS_CST() == 99)
            c.Add(QStringLiteral("- ICMS: a tributação escolhida não tem grupo de desoneração no leiaute — o valor "
                                 "desonerado informado não iria para o XML."));
    }
}

} // namespace

// Loads the four child tables of one CT-e into memory through a single query object that is
// reused. Because the rows are copied into f, the result stays usable after the connection object
// is gone. A table with no rows for this id simply leaves its list empty.
TFilhosCTe LeFilhosCTe(int id)
{
    TFilhosCTe f;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    // Sets the text, binds the id and opens, in that order. Each statement names its parameter :ID
    // so that this helper serves all four. The query has to be closed before the next call changes
    // its SQL.
    auto abre = [&](const QString& sql) {
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
    };
    // Ordering by ID keeps the rows in the same sequence on each read. The numbers shown in the
    // messages of ValidaCTe, such as "Documento 2", and the order of the items in the XML both
    // rely on it.
    abre(QStringLiteral("SELECT XNOME, VCOMP FROM CTE_COMP WHERE ID_CTE = :ID ORDER BY ID"));
    // The braces fill the struct by position, so the order of the values has to follow the order
    // of its members. The cargo and document loops below work the same way.
    for (; !q.Eof(); q.Next())
        f.Componentes.push_back({q.FieldByName(QStringLiteral("XNOME")).AsString(),
                                 q.FieldByName(QStringLiteral("VCOMP")).AsCurrency()});
    q.Close();
    abre(QStringLiteral("SELECT CUNID, TPMED, QCARGA FROM CTE_CARGA WHERE ID_CTE = :ID ORDER BY ID"));
    for (; !q.Eof(); q.Next())
        f.Cargas.push_back({q.FieldByName(QStringLiteral("CUNID")).AsInteger(),
                            q.FieldByName(QStringLiteral("TPMED")).AsString(),
                            q.FieldByName(QStringLiteral("QCARGA")).AsCurrency()});
    q.Close();
    abre(QStringLiteral("SELECT TIPO, CHAVE, PIN, DPREV FROM CTE_DOC WHERE ID_CTE = :ID ORDER BY ID"));
    for (; !q.Eof(); q.Next())
        f.Documentos.push_back({q.FieldByName(QStringLiteral("TIPO")).AsInteger(),
                                q.FieldByName(QStringLiteral("CHAVE")).AsString(),
                                q.FieldByName(QStringLiteral("PIN")).AsString(),
                                q.FieldByName(QStringLiteral("DPREV")).AsDate()});
    q.Close();
    abre(QStringLiteral("SELECT EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME, TIPO, TPDOC, CHCTE, SERIE, SUBSER, "
                        "NDOC, DEMI FROM CTE_DOC_ANT WHERE ID_CTE = :ID ORDER BY ID"));
    for (; !q.Eof(); q.Next()) {
        // This row has eleven columns, many of them strings, so the fields are set by name instead
        // of by position.
        TFilhosCTe::TDocAnt d;
        d.EMIT_CNPJCPF = q.FieldByName(QStringLiteral("EMIT_CNPJCPF")).AsString();
        d.EMIT_IE = q.FieldByName(QStringLiteral("EMIT_IE")).AsString();
        d.EMIT_UF = q.FieldByName(QStringLiteral("EMIT_UF")).AsString();
        d.EMIT_XNOME = q.FieldByName(QStringLiteral("EMIT_XNOME")).AsString();
        d.TIPO = q.FieldByName(QStringLiteral("TIPO")).AsInteger();
        d.TPDOC = q.FieldByName(QStringLiteral("TPDOC")).AsInteger();
        d.CHCTE = q.FieldByName(QStringLiteral("CHCTE")).AsString();
        d.SERIE = q.FieldByName(QStringLiteral("SERIE")).AsString();
        d.SUBSER = q.FieldByName(QStringLiteral("SUBSER")).AsString();
        d.NDOC = q.FieldByName(QStringLiteral("NDOC")).AsString();
        d.DEMI = q.FieldByName(QStringLiteral("DEMI")).AsDate();
        f.Anteriores.push_back(d);
    }
    q.Close();
    // Comes after the last Close, when the rows are already copied, and ends the transaction used
    // for the reads.
    db.Conexao.Commit();
    return f;
}

// Reads the child rows from the database before checking, so it judges what is saved and not what
// may still be open on a screen. Use the other overload when the children are already at hand,
// which also avoids reading them twice if MontaCTe follows.
bool ValidaCTe(const ICT& ct, QString& mensagem)
{
    return ValidaCTe(ct, LeFilhosCTe(ct.GetID()), mensagem);
}

// Checks the row, its child rows and the company settings, and gathers every problem found instead
// of stopping at the first. On success it returns true and leaves mensagem empty; otherwise
// mensagem holds the full list for the user. MontaCTe does no checking of its own and quietly
// replaces or skips values it cannot use, so this has to run before it.
bool ValidaCTe(const ICT& ct, const TFilhosCTe& filhos, QString& mensagem)
{
    // Configurações que a função lê (dados da empresa, emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
    mensagem.clear();
    TColetor c;
    const Currency zero;
    // Splits the rest of the function: model 67 (CT-e OS) has its own rules for service, vehicle
    // and permit. Anything else, even a model refused just below, goes through the rules of model
    // 57.
    const bool os = ct.GetMODELO() == 67;

    if (ct.GetMODELO() != 57 && ct.GetMODELO() != 67)
        c.Add(QStringLiteral("- Só o CT-e modelo 57 e o CT-e OS modelo 67 são transmitidos."));
    if (os && ct.GetTPSERV() != 6)
        c.Add(QStringLiteral("- No CT-e OS, só o transporte de pessoas (tpServ = 6) é transmitido nesta versão."));
    if (ct.GetSERIE() < 0 || ct.GetSERIE() > 889)
        c.Add(QStringLiteral("- Série fora da faixa aceita pelo Web Service (0 a 889) — rejeição 503."));
    if (ct.GetNCT() < 1 || ct.GetNCT() > 999999999) c.Add(QStringLiteral("- Número do CT-e (nCT) inválido."));
    if (Digitos(ct.GetCFOP()).size() != 4) c.Add(QStringLiteral("- CFOP tem que ter 4 dígitos."));
    if (Vazio(ct.GetNATOP())) c.Add(QStringLiteral("- Natureza da operação não preenchida."));
    if (ct.GetTPCTE() != 0)
        c.Add(QStringLiteral("- Só o CT-e normal (tpCTe = 0) é transmitido nesta versão. Complemento, anulação e "
                             "substituto puxam grupo próprio no leiaute e ainda não têm tela."));
    // MontaCTe writes the road modal whatever the row says, so a row with another modal has to be
    // stopped here or it would go out as a road transport.
    if (ct.GetMODAL() != 1) c.Add(QStringLiteral("- Só o modal rodoviário é transmitido nesta versão."));
    // The emission type in the XML comes from the engine configuration and not from TPEMIS, so a
    // row marked otherwise would not be honoured when the document is built.
    if (ct.GetTPEMIS() != 1)
        c.Add(QStringLiteral("- Só a emissão normal (tpEmis = 1) é transmitida nesta versão — a contingência exige "
                             "data e justificativa, que não existem no cadastro."));
    // Turns the setting into the codes used in TPAMB: 1 for production, 2 for homologation.
    // MontaCTe stamps the document with the environment of the engine and ignores the one in the
    // row, so a disagreement has to be caught at this point.
    const int ambiente = Config->GetNFAmbienteProducao() ? 1 : 2;
    if (ct.GetTPAMB() != ambiente)
        c.Add(QStringLiteral("- O CT-e foi criado no outro ambiente (produção × homologação) e as Configurações estão "
                             "em ") +
              (ambiente == 1 ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO")) +
              QStringLiteral(" — rejeição 252. Crie um CT-e novo neste ambiente."));

    c.Municipio(QStringLiteral("Município de envio"), ct.GetCMUNENV(), ct.GetXMUNENV(), ct.GetUFENV());
    c.Municipio(QStringLiteral("Município de início da prestação"), ct.GetCMUNINI(), ct.GetXMUNINI(), ct.GetUFINI());
    c.Municipio(QStringLiteral("Município de fim da prestação"), ct.GetCMUNFIM(), ct.GetXMUNFIM(), ct.GetUFFIM());

    // The indicator governs the registration of the payer. With 1 it must be filled and with 9 it
    // must be blank. With 2 a filled field raises no line of its own here, because IETomadorCTe
    // writes ISENTO in its place.
    const int indIE = ct.GetINDIETOMA();
    if (indIE != 1 && indIE != 2 && indIE != 9)
        c.Add(QStringLiteral("- Indicador da IE do tomador não escolhido (1 contribuinte, 2 isento, 9 não "
                             "contribuinte)."));
    c.Participante(QStringLiteral("Tomador"), true, BALVEX_PARTE_CT(ct, TOMA_));
    if (indIE == 1 && Vazio(ct.GetTOMA_IE()))
        c.Add(QStringLiteral("- Tomador marcado como contribuinte do ICMS e sem inscrição estadual."));
    if (indIE == 9 && !Vazio(ct.GetTOMA_IE()))
        c.Add(QStringLiteral("- Tomador marcado como não contribuinte e com inscrição estadual preenchida."));
    // Sender, recipient, dispatcher and receiver are checked for model 57 only; in a CT-e OS the
    // payer is the one party examined. Dispatcher and receiver are optional, so they may be left
    // blank.
    if (!os) {
        c.Participante(QStringLiteral("Remetente"), true, BALVEX_PARTE_CT(ct, REM_));
        c.Participante(QStringLiteral("Destinatário"), true, BALVEX_PARTE_CT(ct, DEST_));
        c.Participante(QStringLiteral("Expedidor"), false, BALVEX_PARTE_CT(ct, EXP_));
        c.Participante(QStringLiteral("Recebedor"), false, BALVEX_PARTE_CT(ct, REC_));
    }

    if (!(ct.GetVTPREST() > zero)) c.Add(QStringLiteral("- Valor total da prestação não informado."));
    if (!(ct.GetVREC() > zero)) c.Add(QStringLiteral("- Valor a receber não informado."));
    // The breakdown is optional, but once there is a component the sum has to match the total.
    // With 100.00 and 20.00 against a total of 120.01, the difference of 0.01 is above half a cent
    // and the line is added.
    if (!filhos.Componentes.empty()) {
        Currency soma;
        for (const auto& comp : filhos.Componentes) soma += comp.VCOMP;
        if (Difere(soma, ct.GetVTPREST()))
            c.Add(QStringLiteral("- Componentes do valor (R$ %1) não somam o valor total da prestação (R$ %2). Acerte "
                                 "na aba Valores da prestação.")
                      .arg(Valor(soma), Valor(ct.GetVTPREST())));
    }

    if (!os) {
        if (Vazio(ct.GetPROPRED())) c.Add(QStringLiteral("- Produto predominante da carga não informado."));
        if (!(ct.GetVCARGA() > zero)) c.Add(QStringLiteral("- Valor total da carga não informado na aba Carga."));
        if (filhos.Cargas.empty())
            c.Add(QStringLiteral("- A carga não tem nenhuma quantidade informada (o leiaute exige pelo menos uma)."));
        // Counts from 1, because the number is shown to the user to point at the row.
        int n = 0;
        for (const auto& carga : filhos.Cargas) {
            ++n;
            // MontaCTe casts this number straight to the unit enum for 0 to 5 and falls back to
            // uUNIDADE outside that range. Refusing the row here keeps a wrong unit from being
            // declared in silence.
            if (carga.CUNID < 0 || carga.CUNID > 5)
                c.Add(QStringLiteral("- Quantidade %1 da carga: unidade de medida inválida. Exclua a linha e informe "
                                     "de novo.")
                          .arg(n));
        }
        n = 0;
        for (const auto& doc : filhos.Documentos) {
            ++n;
            // Type 1 is the NF-e, the one kind that MontaCTe adds to a CT-e; it skips rows of
            // other types. The key goes through ExtraiChave first, as it does there, so what is
            // tested is what will be written.
            if (doc.TIPO != 1)
                c.Add(QStringLiteral("- Documento %1: é documento de CT-e OS (67) e não pode ir num CT-e 57.").arg(n));
            else if (!Ponte.ValidaChave(Ponte.ExtraiChave(doc.CHAVE), false))
                c.Add(QStringLiteral("- Documento %1: chave de acesso da NF-e inválida.").arg(n));
        }
    } else if (!filhos.Documentos.empty()) {
        c.Add(QStringLiteral("- O CT-e OS com documentos referenciados (infDocRef) não é transmitido nesta versão."));
    }

    // The rows are refused as a group for model 67, yet the loop below still runs and may add
    // lines about each of them.
    if (os && !filhos.Anteriores.empty())
        c.Add(QStringLiteral("- O CT-e OS não tem documentos anteriores no leiaute — apague as linhas gravadas."));
    int n = 0;
    for (const auto& ant : filhos.Anteriores) {
        ++n;
        const qsizetype doc = Tools->LimpaDoc(ant.EMIT_CNPJCPF).size();
        if (doc != 11 && doc != 14)
            c.Add(QStringLiteral("- Documento anterior %1: CPF/CNPJ do emitente inválido.").arg(n));
        if (Bytes(AparaControles(ant.EMIT_XNOME)) < 2)
            c.Add(QStringLiteral("- Documento anterior %1: nome do emitente não informado.").arg(n));
        if (AparaControles(ant.EMIT_UF).size() != 2)
            c.Add(QStringLiteral("- Documento anterior %1: UF do emitente não informada.").arg(n));
        // Type 2 is an electronic CT-e, identified by its key alone. Any other value is treated as
        // a paper document, which needs type, series, number and date because it has no key.
        // MontaCTe makes the same split.
        if (ant.TIPO == 2) {
            if (!Ponte.ValidaChave(Ponte.ExtraiChave(ant.CHCTE), false))
                c.Add(QStringLiteral("- Documento anterior %1: chave de acesso do CT-e inválida.").arg(n));
        } else {
            if (ant.TPDOC < 7 || ant.TPDOC > 13)
                c.Add(QStringLiteral("- Documento anterior %1: tipo de documento fora do leiaute (07 a 13).").arg(n));
            if (Vazio(ant.SERIE)) c.Add(QStringLiteral("- Documento anterior %1: série não informada.").arg(n));
            if (Vazio(ant.NDOC)) c.Add(QStringLiteral("- Documento anterior %1: número não informado.").arg(n));
            if (!ant.DEMI.isValid())
                c.Add(QStringLiteral("- Documento anterior %1: data de emissão não informada.").arg(n));
        }
    }

    ConfereICMS(ct, c);

    // A service that crosses states for a payer who does not contribute to ICMS shares the tax
    // with the destination state. From SP to RJ with indicator 9, the base and both rates become
    // compulsory; within SP, or with indicator 1, they are not asked for.
    if (AparaControles(ct.GetUFINI()) != AparaControles(ct.GetUFFIM()) && indIE == 9) {
        if (!(ct.GetDIF_VBCUFFIM() > zero))
            c.Add(QStringLiteral("- Partilha do ICMS: base de cálculo da UF de fim não informada. Prestação "
                                 "interestadual para não contribuinte leva o grupo ICMSUFFim."));
        if (!(ct.GetDIF_PICMSUFFIM() > zero))
            c.Add(QStringLiteral("- Partilha do ICMS: alíquota interna da UF de fim não informada."));
        if (!(ct.GetDIF_PICMSINTER() > zero))
            c.Add(QStringLiteral("- Partilha do ICMS: alíquota interestadual não informada."));
    }

    const auto ibs = ct.GetIBSCBS();
    // The group is on when the linked object exists, has a CST and has a classification. CST 0 is
    // a valid choice ("000"), so a negative number is what means "not chosen". MontaCTe repeats
    // this same condition, and the two must stay alike or the checks would cover a group that is
    // not sent.
    const bool grupoIBS = ibs && ibs->GetCST() >= 0 && !AparaControles(ibs->GetCCLASSTRIB()).isEmpty();
    if (grupoIBS) {
        if (!(ct.GetVTOTDFE() > zero)) {
            c.Add(QStringLiteral("- IBS/CBS: o total do documento (vTotDFe) está zerado. Com o grupo ligado ele é "
                                 "obrigatório e vale, no mínimo, o valor total da prestação."));
        }
        // With a service of 1000.00, IBS of 1.00 and CBS of 9.00 the document total must be
        // 1010.00. This comparison also runs when the total is zero, so that case normally gives
        // two lines: one for the missing total and one showing the expected figure.
        const Currency esperado = ct.GetVTPREST() + ibs->GetVIBS() + ibs->GetVCBS();
        if (Difere(esperado, ct.GetVTOTDFE()))
            c.Add(QStringLiteral("- IBS/CBS: o total do documento (R$ %1) tem de ser o valor da prestação mais o IBS "
                                 "e a CBS (R$ %2).")
                      .arg(Valor(ct.GetVTOTDFE()), Valor(esperado)));
    } else if (ibs && (ibs->GetVBC() > zero || ibs->GetVIBS() > zero || ibs->GetVCBS() > zero)) {
        // Amounts typed while the group is off would be left out by MontaCTe, so they are reported
        // instead of being dropped without a word.
        c.Add(QStringLiteral("- IBS/CBS: há valores preenchidos mas o grupo está desligado (falta o CST ou a "
                             "classificação tributária). Nada disso iria para o XML."));
    }

    if (os) {
        if (Vazio(ct.GetXDESCSERV()))
            c.Add(QStringLiteral("- Descrição do serviço não informada na aba Serviço."));
        else if (AparaControles(ct.GetXDESCSERV()).size() > 30)
            c.Add(QStringLiteral("- Descrição do serviço: o leiaute do CT-e OS aceita no máximo 30 caracteres."));
        const QString taf = Digitos(ct.GetTAF());
        const QString reg = Digitos(ct.GetNROREGESTADUAL());
        // The order of the branches matters. Both filled is refused first, so the length tests
        // that follow deal with a single identifier: 12 digits for TAF, 25 for the state registry.
        // The last branch catches neither being filled. Lengths are counted on digits, so
        // punctuation does no harm.
        if (!taf.isEmpty() && !reg.isEmpty())
            c.Add(QStringLiteral("- Informe o TAF OU o registro estadual do emitente, nunca os dois: no leiaute do "
                                 "CT-e OS eles são alternativas."));
        else if (!taf.isEmpty() && taf.size() != 12)
            c.Add(QStringLiteral("- TAF inválido: são exatamente 12 dígitos."));
        else if (!reg.isEmpty() && reg.size() != 25)
            c.Add(QStringLiteral("- Registro estadual inválido: são exatamente 25 dígitos."));
        else if (taf.isEmpty() && reg.isEmpty())
            c.Add(QStringLiteral("- Informe o TAF (ANTT) ou o registro estadual do emitente na aba Serviço — o CT-e "
                                 "OS exige um dos dois."));
        // The vehicle is optional, and the plate is what makes it exist. No plate with nothing
        // else filled passes; no plate with RENAVAM or UF filled is an error, since those would be
        // lost.
        if (Vazio(ct.GetVEIC_PLACA())) {
            if (!Vazio(ct.GetVEIC_RENAVAM()) || !Vazio(ct.GetVEIC_UF()))
                c.Add(QStringLiteral("- Veículo: informe a placa. Sem ela o grupo do veículo inteiro não vai para o "
                                     "XML, e o RENAVAM e a UF digitados seriam perdidos."));
        } else {
            const qsizetype renavam = Digitos(ct.GetVEIC_RENAVAM()).size();
            // The blank test looks at the text and the length at its digits. A field with letters
            // alone is not blank and has 0 digits, so it is refused rather than taken as empty.
            if (!Vazio(ct.GetVEIC_RENAVAM()) && (renavam < 9 || renavam > 11))
                c.Add(QStringLiteral("- RENAVAM inválido: são de 9 a 11 dígitos, ou deixe em branco."));
            if (!Vazio(ct.GetVEIC_UF()) && AparaControles(ct.GetVEIC_UF()).size() != 2)
                c.Add(QStringLiteral("- UF do veículo inválida."));
        }
        if (ct.GetTPFRETAMENTO() < 0 || ct.GetTPFRETAMENTO() > 2)
            c.Add(QStringLiteral("- Tipo de fretamento inválido na aba Serviço."));
    } else {
        // Accepts the word ISENTO in any letter case or exactly 8 digits once punctuation is
        // removed. A blank field has 0 digits and is therefore refused.
        const QString rntrc = AparaControles(ct.GetRNTRC()).toUpper();
        if (rntrc != QLatin1String("ISENTO") && Digitos(AparaControles(ct.GetRNTRC())).size() != 8)
            c.Add(QStringLiteral("- RNTRC inválido: são 8 dígitos, ou a palavra ISENTO. Preencha na aba Informações "
                                 "complementares (o padrão vem de Configurações > Fiscal)."));
    }

    // Both calculation fields are optional, so an empty one passes and a single character is the
    // one length refused. MontaCTe copies the text as it stands.
    if (AparaControles(ct.GetORIGCALC()).size() == 1)
        c.Add(QStringLiteral("- Origem do cálculo do frete: informe pelo menos 2 caracteres, ou deixe em branco."));
    if (AparaControles(ct.GetDESTCALC()).size() == 1)
        c.Add(QStringLiteral("- Destino do cálculo do frete: informe pelo menos 2 caracteres, ou deixe em branco."));

    // From here on the company settings are checked instead of the row, because MontaCTe takes the
    // issuer from them. An error in this part blocks every CT-e until the settings are corrected.
    if (Vazio(Config->GetCNPJ()))
        c.Add(QStringLiteral("- CNPJ da empresa não preenchido em Configurações. O CT-e não aceita emitente por CPF "
                             "nesta versão."));
    if (Vazio(Config->GetRazao())) c.Add(QStringLiteral("- Razão social da empresa não preenchida em Configurações."));
    if (Vazio(Config->GetLogradouro()))
        c.Add(QStringLiteral("- Logradouro da empresa não preenchido em Configurações."));
    if (Vazio(Config->GetNumero()))
        c.Add(QStringLiteral("- Número do endereço da empresa não preenchido em Configurações."));
    if (Vazio(Config->GetBairro())) c.Add(QStringLiteral("- Bairro da empresa não preenchido em Configurações."));
    if (Vazio(Config->GetMunicipios()))
        c.Add(QStringLiteral("- Município da empresa não preenchido em Configurações."));
    if (Vazio(Config->GetUF())) c.Add(QStringLiteral("- UF da empresa não preenchida em Configurações."));
    const int cep = Config->GetCEP();
    if (cep < 1000000 || cep > 99999999) c.Add(QStringLiteral("- CEP da empresa não preenchido em Configurações."));
    const int cMun = Config->GetCodMunic();
    if (cMun < 1000000 || cMun > 9999999) {
        c.Add(QStringLiteral("- Código IBGE do município da empresa não preenchido em Configurações."));
    } else {
        // The first two of the seven digits of a municipality code are the state code: 3550308 /
        // 100000 gives 35, which is SP. The test sits in the else branch because the division has
        // meaning only for a seven-digit code, and it is skipped when the UF yields no state code.
        const int cUF = UFParaCodigoIBGE(AparaControles(Config->GetUF()));
        if (cUF >= 1 && cMun / 100000 != cUF)
            c.Add(QStringLiteral("- O código IBGE do município da empresa não é da UF informada em Configurações — "
                                 "rejeição 226."));
    }
    const int regime = Config->GetRegime();
    if (regime < 1 || regime > 4)
        c.Add(QStringLiteral("- Regime tributário (CRT) da empresa não preenchido em Configurações."));

    // An empty list is the one way to succeed. Otherwise the heading and the lines are joined with
    // CRLF, ready to be displayed.
    if (c.linhas.isEmpty()) return true;
    mensagem = QStringLiteral("O CT-e não pode ser transmitido:\r\n\r\n");
    for (const QString& l : c.linhas) mensagem += l + CRLF;
    return false;
}

// ---------------------------------------------------------------- montagem

namespace {

// Nome de fantasia: o texto aparado, ou vazio com menos de 2 bytes.
QString TextoMinimo(const QString& texto)
{
    const QString t = AparaControles(texto);
    return Bytes(t) < 2 ? QString() : t;
}

// Só os dígitos do telefone, ou vazio fora de 7 a 12 dígitos.
QString LimpaTelefone(const QString& texto)
{
    const QString d = Digitos(texto);
    // A number outside the range is dropped whole, not cut. Country code 55 plus an 11-digit
    // mobile number makes 13 digits, so the field comes out empty.
    return d.size() < 7 || d.size() > 12 ? QString() : d;
}

// Brings a state registration to the form written in the XML: "isento" in any letter case becomes
// ISENTO, and anything else is reduced to its digits. A blank text stays blank.
QString LimpaIECTe(const QString& texto)
{
    const QString t = AparaControles(texto);
    return t.toUpper() == QLatin1String("ISENTO") ? QStringLiteral("ISENTO") : Digitos(t);
}

// The indicator, not the typed text, decides what is written for the payer: 2 gives ISENTO and 9
// gives nothing, even if the field is filled. This keeps registration and indicator from
// contradicting each other in the document. The other values use the cleaned text.
QString IETomadorCTe(const ICT& ct)
{
    switch (ct.GetINDIETOMA()) {
    case 2:
        return QStringLiteral("ISENTO");
    case 9:
        return QString();
    default:
        return LimpaIECTe(ct.GetTOMA_IE());
    }
}

// Fills the address of a party taken from the row. The country is fixed as Brazil. MontaCTe calls
// this for dispatcher and receiver even when they are blank, so a filled country does not mean
// that the party exists.
void Endereco(cte::TEndereco& e, const QString& xLgr, const QString& nro, const QString& xCpl, const QString& xBairro,
              int cMun, const QString& xMun, const QString& uf, int cep)
{
    e.xLgr = xLgr;
    e.nro = nro;
    e.xCpl = xCpl;
    e.xBairro = xBairro;
    e.cMun = cMun;
    e.xMun = xMun;
    e.UF = uf;
    e.CEP = cep;
    e.cPais = 1058;
    e.xPais = QStringLiteral("BRASIL");
}

// Expands to the eight getters that Endereco expects from xLgr to cep, in that order. Unlike
// BALVEX_PARTE_CT it includes the complement and leaves out document, name and registration, so
// the two macros cannot replace each other.
#define BALVEX_ENDERECO_CT(ct, P)                                                                                     \
    ct.Get##P##XLGR(), ct.Get##P##NRO(), ct.Get##P##XCPL(), ct.Get##P##XBAIRRO(), ct.Get##P##CMUN(),               \
        ct.Get##P##XMUN(), ct.Get##P##UF(), ct.Get##P##CEP()

// Meant for 40, 41 and 51, the codes that share one group in MontaCTe. Any other code would come
// out as 51, so the caller has to filter first, as the case labels there do.
TCSTIcms CSTDe(int cst)
{
    switch (cst) {
    case 40:
        return TCSTIcms::cst40;
    case 41:
        return TCSTIcms::cst41;
    default:
        return TCSTIcms::cst51;
    }
}

} // namespace

namespace {

// Código numérico da chave: o da chave já gravada deste CT-e (mesmo modelo,
// série e número), para que o XML refeito dê a mesma chave; senão o sorteado
// quando o CT-e nasceu; sem nenhum dos dois (CT-e gravado antes do sorteio),
// um sorteado agora, da mesma fonte do código da NF, e nunca tirado do
// número (o que deixaria a próxima chave previsível).
int CodigoNumericoCTe(const ICT& ct)
{
    const QString chave = Tools->LimpaDoc(ct.GetCHAVE());
    // In the 44-digit key the model starts at position 20, the series at 22, the number at 25 and
    // the numeric code at 35; position 34 is the emission type and 43 the check digit. Model,
    // series and number must all match the row, so a key that belongs to another number is not
    // reused.
    if (chave.size() == 44 && chave.mid(20, 2).toInt() == ct.GetMODELO() && chave.mid(22, 3).toInt() == ct.GetSERIE() &&
        chave.mid(25, 9).toInt() == ct.GetNCT()) {
        const int codigo = chave.mid(35, 8).toInt();
        if (codigo > 0) return codigo;
    }
    // The field has 8 digits, hence the upper limit. A stored code equal to the CT-e number is
    // passed over, so number 1234 with code 1234 leads to a new draw. The drawn code is not
    // written back, because ct is const: until it or the key is saved, another call may return a
    // different code and so a different key.
    if (ct.GetCCT() > 0 && ct.GetCCT() <= 99999999 && ct.GetCCT() != ct.GetNCT()) return ct.GetCCT();
    return CodigoNumericoSorteado(ct.GetNCT());
}

} // namespace

// Loads the saved child rows and hands over to the overload that does the work.
void MontaCTe(cte::TDoxCTe& componente, const ICT& ct, const QDateTime& emissao)
{
    MontaCTe(componente, ct, LeFilhosCTe(ct.GetID()), emissao);
}

// Appends one document to componente and fills it from the row, the child rows and the company
// settings. Documents already in the list are kept, so calling it twice adds two. It returns no
// status and checks nothing: unusable values are blanked, skipped or replaced by a default, which
// is why ValidaCTe must have accepted the same data before.
void MontaCTe(cte::TDoxCTe& componente, const ICT& ct, const TFilhosCTe& filhos, const QDateTime& emissao)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    using namespace cte;
    // The tax regime stored in the row wins; the one in the settings is used when the row has none
    // (below 1).
    const int crt = ct.GetCRT() < 1 ? Config->GetRegime() : ct.GetCRT();
    const bool os = ct.GetMODELO() == 67;
    // A reference into the list, so the assignments below write directly into the document held by
    // componente.
    TCTe& c = componente.Conhecimentos().Add().CTe;
    const TConfiguracoesCTe& cfg = componente.Configuracoes();

    TIde& ide = c.ide;
    ide.cUF = UFParaCodigoIBGE(Config->GetUF());
    ide.mod = ct.GetMODELO();
    ide.serie = ct.GetSERIE();
    ide.nCT = ct.GetNCT();
    ide.cCT = CodigoNumericoCTe(ct);
    ide.dhEmi = emissao;
    // The digits are taken out before the conversion, so "5.353" becomes 5353; converting the text
    // with its dot would give 0.
    ide.CFOP = Digitos(ct.GetCFOP()).toInt();
    ide.natOp = ct.GetNATOP();
    ide.verProc = QStringLiteral("Velmarde ") + Tools->VersaoSistema();
    ide.procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    ide.tpCTe = ConverteCodigo<TpcteTipoCTe>(StrToTipoCTe, ct.GetTPCTE());
    // Environment and emission type come from the engine, so the document agrees with the service
    // it will be sent to. ValidaCTe is what ensures that the row agrees as well.
    ide.tpAmb = cfg.WebServices().Ambiente();
    ide.tpEmis = cfg.Geral().FormaEmissao();
    ide.forPag = ConverteCodigo<TpcteFormaPagamento>(StrToFormaPagamentoCTe, ct.GetFORPAG());
    ide.tpImp = ct.GetTPIMP() == 2 ? TDoxTipoImpressao::tiPaisagem : TDoxTipoImpressao::tiRetrato;
    ide.indGlobalizado = ct.GetINDGLOBALIZADO() == 1 ? TIndicador::tiSim : TIndicador::tiNao;
    ide.cMunEnv = ct.GetCMUNENV();
    ide.xMunEnv = ct.GetXMUNENV();
    ide.UFEnv = ct.GetUFENV();
    ide.tpServ = ConverteCodigo<TpcteTipoServico>(StrToTipoServicoCTe, ct.GetTPSERV());
    ide.cMunIni = ct.GetCMUNINI();
    ide.xMunIni = ct.GetXMUNINI();
    ide.UFIni = ct.GetUFINI();
    ide.cMunFim = ct.GetCMUNFIM();
    ide.xMunFim = ct.GetXMUNFIM();
    ide.UFFim = ct.GetUFFIM();
    ide.retira = ConverteCodigo<TpcteRetira>(StrToRetiraCTe, ct.GetRETIRA());
    ide.xDetRetira = ct.GetXDETRETIRA();
    ide.indIEToma = StrToindIEDest(QString::number(ct.GetINDIETOMA()));
    ide.modal = TModal::mdRodoviario;
    // O tomador vai sempre com os próprios dados.
    ide.toma03.toma = TpcteTomador::tmOutros;
    ide.toma4.toma = TpcteTomador::tmOutros;

    TToma4& t4 = ide.toma4;
    t4.CNPJCPF = Tools->LimpaDoc(ct.GetTOMA_CNPJCPF());
    t4.IE = IETomadorCTe(ct);
    t4.xNome = ct.GetTOMA_XNOME();
    t4.xFant = TextoMinimo(ct.GetTOMA_XFANT());
    t4.fone = LimpaTelefone(ct.GetTOMA_FONE());
    t4.email = ct.GetTOMA_EMAIL();
    Endereco(t4.enderToma, BALVEX_ENDERECO_CT(ct, TOMA_));
    // Model 67 has a payer group of its own, apart from the one inside ide. The copy has to come
    // after t4 is complete, address included, so that both groups carry the same cleaned data.
    if (os) {
        TToma& t = c.toma;
        t.CNPJCPF = t4.CNPJCPF;
        t.IE = t4.IE;
        t.xNome = t4.xNome;
        t.xFant = t4.xFant;
        t.fone = t4.fone;
        t.email = t4.email;
        t.enderToma = t4.enderToma;
    }

    c.Compl.xCaracAd = ct.GetXCARACAD();
    c.Compl.xCaracSer = ct.GetXCARACSER();
    c.Compl.xEmi = ct.GetXEMI();
    c.Compl.origCalc = ct.GetORIGCALC();
    c.Compl.destCalc = ct.GetDESTCALC();
    c.Compl.xObs = ct.GetXOBS();

    TEmit& e = c.Emit;
    // The issuer is read from the settings at the moment of building, not from the row. A CT-e
    // rebuilt after a change in the settings therefore carries the new company data.
    e.CNPJCPF = Tools->LimpaDoc(Config->GetCNPJ());
    e.IE = Digitos(Config->GetIE());
    e.xNome = Config->GetRazao();
    e.xFant = TextoMinimo(Config->GetFantasia());
    e.CRT = ConverteCodigo<TCRT>(StrToCRTCTe, crt);
    e.enderEmit.xLgr = Config->GetLogradouro();
    e.enderEmit.nro = Config->GetNumero();
    e.enderEmit.xCpl = Config->GetComplemento();
    e.enderEmit.xBairro = Config->GetBairro();
    e.enderEmit.cMun = Config->GetCodMunic();
    e.enderEmit.xMun = Config->GetMunicipios();
    e.enderEmit.UF = Config->GetUF();
    e.enderEmit.CEP = Config->GetCEP();
    e.enderEmit.fone = LimpaTelefone(Config->GetTelefone());

    c.rem.CNPJCPF = Tools->LimpaDoc(ct.GetREM_CNPJCPF());
    c.rem.IE = LimpaIECTe(ct.GetREM_IE());
    c.rem.xNome = ct.GetREM_XNOME();
    c.rem.xFant = TextoMinimo(ct.GetREM_XFANT());
    c.rem.fone = LimpaTelefone(ct.GetREM_FONE());
    c.rem.email = ct.GetREM_EMAIL();
    Endereco(c.rem.enderReme, BALVEX_ENDERECO_CT(ct, REM_));
    // Dispatcher and receiver are copied without testing whether they were filled. When they are
    // absent, their document and name are simply empty here.
    c.exped.CNPJCPF = Tools->LimpaDoc(ct.GetEXP_CNPJCPF());
    c.exped.IE = LimpaIECTe(ct.GetEXP_IE());
    c.exped.xNome = ct.GetEXP_XNOME();
    c.exped.fone = LimpaTelefone(ct.GetEXP_FONE());
    c.exped.email = ct.GetEXP_EMAIL();
    Endereco(c.exped.enderExped, BALVEX_ENDERECO_CT(ct, EXP_));
    c.receb.CNPJCPF = Tools->LimpaDoc(ct.GetREC_CNPJCPF());
    c.receb.IE = LimpaIECTe(ct.GetREC_IE());
    c.receb.xNome = ct.GetREC_XNOME();
    c.receb.fone = LimpaTelefone(ct.GetREC_FONE());
    c.receb.email = ct.GetREC_EMAIL();
    Endereco(c.receb.enderReceb, BALVEX_ENDERECO_CT(ct, REC_));
    c.dest.CNPJCPF = Tools->LimpaDoc(ct.GetDEST_CNPJCPF());
    c.dest.IE = LimpaIECTe(ct.GetDEST_IE());
    c.dest.xNome = ct.GetDEST_XNOME();
    const QString isuf = Digitos(ct.GetDEST_ISUF());
    // The SUFRAMA registration is kept with 8 or 9 digits and left blank otherwise.
    c.dest.ISUF = isuf.size() == 8 || isuf.size() == 9 ? isuf : QString();
    c.dest.fone = LimpaTelefone(ct.GetDEST_FONE());
    c.dest.email = ct.GetDEST_EMAIL();
    Endereco(c.dest.enderDest, BALVEX_ENDERECO_CT(ct, DEST_));

    c.vPrest.vTPrest = ct.GetVTPREST();
    c.vPrest.vRec = ct.GetVREC();
    for (const auto& comp : filhos.Componentes) {
        auto& item = c.vPrest.Comp.New();
        item.xNome = comp.XNOME;
        item.vComp = comp.VCOMP;
    }

    TICMS& icms = c.imp.ICMS;
    const double deson = ct.GetICMS_VICMSDESON().ParaDouble();
    const QString cBenef = AparaControles(ct.GetICMS_CBENEF());
    // SituTrib tells the engine which group applies, and the CST inside the group has to be set
    // too. One group is filled per document. An unknown code leaves the ICMS part untouched, a
    // case that ConfereICMS has already refused.
    switch (ct.GetICMS_CST()) {
    case 0:
        icms.SituTrib = TCSTIcms::cst00;
        icms.ICMS00.CST = TCSTIcms::cst00;
        icms.ICMS00.vBC = ct.GetICMS_VBC();
        icms.ICMS00.pICMS = ct.GetICMS_PICMS();
        icms.ICMS00.vICMS = ct.GetICMS_VICMS();
        break;
    case 20:
        icms.SituTrib = TCSTIcms::cst20;
        icms.ICMS20.CST = TCSTIcms::cst20;
        icms.ICMS20.pRedBC = ct.GetICMS_PREDBC();
        icms.ICMS20.vBC = ct.GetICMS_VBC();
        icms.ICMS20.pICMS = ct.GetICMS_PICMS();
        icms.ICMS20.vICMS = ct.GetICMS_VICMS();
        icms.ICMS20.vICMSDeson = deson;
        icms.ICMS20.cBenef = cBenef;
        break;
    case 40:
    case 41:
    case 51:
        // The three codes share the ICMS45 group, so the CST inside it is what tells them apart.
        icms.SituTrib = CSTDe(ct.GetICMS_CST());
        icms.ICMS45.CST = icms.SituTrib;
        icms.ICMS45.vICMSDeson = deson;
        icms.ICMS45.cBenef = cBenef;
        break;
    case 60:
        icms.SituTrib = TCSTIcms::cst60;
        icms.ICMS60.CST = TCSTIcms::cst60;
        icms.ICMS60.vBCSTRet = ct.GetICMS_VBCSTRET();
        icms.ICMS60.vICMSSTRet = ct.GetICMS_VICMSSTRET();
        icms.ICMS60.pICMSSTRet = ct.GetICMS_PICMSSTRET();
        icms.ICMS60.vCred = ct.GetICMS_VCRED();
        icms.ICMS60.vICMSDeson = deson;
        icms.ICMS60.cBenef = cBenef;
        break;
    case 90:
        icms.SituTrib = TCSTIcms::cst90;
        icms.ICMS90.CST = TCSTIcms::cst90;
        icms.ICMS90.pRedBC = ct.GetICMS_PREDBC();
        icms.ICMS90.vBC = ct.GetICMS_VBC();
        icms.ICMS90.pICMS = ct.GetICMS_PICMS();
        icms.ICMS90.vICMS = ct.GetICMS_VICMS();
        icms.ICMS90.vCred = ct.GetICMS_VCRED();
        icms.ICMS90.vICMSDeson = deson;
        icms.ICMS90.cBenef = cBenef;
        break;
    case 91:
        icms.SituTrib = TCSTIcms::cstICMSOutraUF;
        icms.ICMSOutraUF.CST = TCSTIcms::cstICMSOutraUF;
        icms.ICMSOutraUF.pRedBCOutraUF = ct.GetICMS_PREDBC_OUTRAUF();
        icms.ICMSOutraUF.vBCOutraUF = ct.GetICMS_VBC_OUTRAUF();
        icms.ICMSOutraUF.pICMSOutraUF = ct.GetICMS_PICMS_OUTRAUF();
        icms.ICMSOutraUF.vICMSOutraUF = ct.GetICMS_VICMS_OUTRAUF();
        icms.ICMSOutraUF.vICMSDeson = deson;
        icms.ICMSOutraUF.cBenef = cBenef;
        break;
    case 99:
        icms.SituTrib = TCSTIcms::cstICMSSN;
        // Here the two markers differ: SituTrib selects the Simples Nacional group, while the CST
        // written inside that group is 90.
        icms.ICMSSN.CST = TCSTIcms::cst90;
        icms.ICMSSN.indSN = ct.GetICMS_INDSN();
        break;
    default:
        break;
    }

    c.imp.vTotTrib = ct.GetVTOTTRIB();
    c.imp.infAdFisco = ct.GetINFADFISCO();
    // Copied as it stands, zeros included. The rule on when these amounts are compulsory lives in
    // ValidaCTe.
    TICMSUFFim& dif = c.imp.ICMSUFFim;
    dif.vBCUFFim = ct.GetDIF_VBCUFFIM();
    dif.pFCPUFFim = ct.GetDIF_PFCPUFFIM();
    dif.pICMSUFFim = ct.GetDIF_PICMSUFFIM();
    dif.pICMSInter = ct.GetDIF_PICMSINTER();
    dif.vFCPUFFim = ct.GetDIF_VFCPUFFIM();
    dif.vICMSUFFim = ct.GetDIF_VICMSUFFIM();
    dif.vICMSUFIni = ct.GetDIF_VICMSUFINI();

    const auto ibs = ct.GetIBSCBS();
    // Same condition as grupoIBS in ValidaCTe. When it fails, the group and vTotDFe keep their
    // initial values.
    if (ibs && ibs->GetCST() >= 0 && !AparaControles(ibs->GetCCLASSTRIB()).isEmpty()) {
        TIBSCBS& g = c.imp.IBSCBS;
        // The CST is stored as a number but the engine expects three characters, so it is padded
        // with zeros: 0 becomes "000" and 10 becomes "010".
        g.CST = StrToCSTIBSCBS(QStringLiteral("%1").arg(ibs->GetCST(), 3, 10, QLatin1Char('0')));
        g.cClassTrib = ibs->GetCCLASSTRIB();
        g.gIBSCBS.vBC = ibs->GetVBC().ParaDouble();
        g.gIBSCBS.gIBSUF.pIBSUF = ibs->GetPIBSUF().ParaDouble();
        g.gIBSCBS.gIBSUF.vIBSUF = ibs->GetVIBSUF().ParaDouble();
        g.gIBSCBS.gIBSUF.gRed.pRedAliq = ibs->GetPRED_IBS().ParaDouble();
        g.gIBSCBS.gIBSUF.gRed.pAliqEfet = ibs->GetPALIQEFET_IBSUF().ParaDouble();
        g.gIBSCBS.gIBSMun.pIBSMun = ibs->GetPIBSMUN().ParaDouble();
        g.gIBSCBS.gIBSMun.vIBSMun = ibs->GetVIBSMUN().ParaDouble();
        // The row has a single reduction percentage for IBS, so the state and the municipal shares
        // receive the same one; the effective rates are stored separately.
        g.gIBSCBS.gIBSMun.gRed.pRedAliq = ibs->GetPRED_IBS().ParaDouble();
        g.gIBSCBS.gIBSMun.gRed.pAliqEfet = ibs->GetPALIQEFET_IBSMUN().ParaDouble();
        g.gIBSCBS.vIBS = ibs->GetVIBS().ParaDouble();
        g.gIBSCBS.gCBS.pCBS = ibs->GetPCBS().ParaDouble();
        g.gIBSCBS.gCBS.vCBS = ibs->GetVCBS().ParaDouble();
        g.gIBSCBS.gCBS.gRed.pRedAliq = ibs->GetPRED_CBS().ParaDouble();
        g.gIBSCBS.gCBS.gRed.pAliqEfet = ibs->GetPALIQEFET_CBS().ParaDouble();
        c.imp.vTotDFe = ct.GetVTOTDFE().ParaDouble();
    }

    TInfCTeNorm& norm = c.infCTeNorm;
    norm.infCarga.vCarga = ct.GetVCARGA();
    norm.infCarga.proPred = ct.GetPROPRED();
    norm.infCarga.xOutCat = ct.GetXOUTCAT();
    norm.infCarga.vCargaAverb = ct.GetVCARGAAVERB();
    for (const auto& carga : filhos.Cargas) {
        auto& q = norm.infCarga.infQ.New();
        // The range is tested before the cast because a number outside the enum would not name any
        // unit. After ValidaCTe the fallback should not be reached.
        q.cUnid = carga.CUNID >= 0 && carga.CUNID <= 5 ? TUnidMed(carga.CUNID) : TUnidMed::uUNIDADE;
        q.tpMed = carga.TPMED;
        q.qCarga = carga.QCARGA;
    }
    for (const auto& doc : filhos.Documentos) {
        if (doc.TIPO != 1) continue;
        auto& nfe = norm.infDoc.infNFe.New();
        nfe.chave = Ponte.ExtraiChave(doc.CHAVE);
        nfe.PIN = AparaControles(doc.PIN);
        nfe.dPrev = doc.DPREV;
    }
    // Turns flat rows into a tree: one node per issuer, and inside it at most one group of
    // electronic documents and one of paper ones. Rows A electronic, A paper, B electronic, A
    // electronic give two issuers; A has a group with two keys and another with one paper
    // document, B has one group.
    for (const auto& ant : filhos.Anteriores) {
        const QString doc = Tools->LimpaDoc(ant.EMIT_CNPJCPF);
        TEmiDocAntCollectionItem* emitente = nullptr;
        for (int i = 0; i < norm.docAnt.emiDocAnt.Count(); ++i)
            if (norm.docAnt.emiDocAnt.Items(i).CNPJCPF == doc) {
                emitente = &norm.docAnt.emiDocAnt.Items(i);
                break;
            }
        // Registration, UF and name come from the first row of each issuer. Later rows with the
        // same document reuse the node, and what they hold in those three fields is not looked at.
        if (!emitente) {
            emitente = &norm.docAnt.emiDocAnt.New();
            emitente->CNPJCPF = doc;
            emitente->IE = LimpaIECTe(ant.EMIT_IE);
            emitente->UF = AparaControles(ant.EMIT_UF);
            emitente->xNome = ant.EMIT_XNOME;
        }
        const bool eletronico = ant.TIPO == 2;
        TIdDocAntCollectionItem* grupo = nullptr;
        for (int i = 0; i < emitente->idDocAnt.Count(); ++i) {
            auto& g = emitente->idDocAnt.Items(i);
            // A group has no type field; its kind is known by which of its lists has items. This
            // works because a new group receives its first document a few lines below, before the
            // next row is read, so it is never left empty or mixed.
            if (eletronico ? g.idDocAntEle.Count() > 0 : g.idDocAntPap.Count() > 0) {
                grupo = &g;
                break;
            }
        }
        if (!grupo) grupo = &emitente->idDocAnt.New();
        if (eletronico) {
            grupo->idDocAntEle.New().chCTe = Ponte.ExtraiChave(ant.CHCTE);
        } else {
            auto& pap = grupo->idDocAntPap.New();
            bool ok = false;
            // The conversion works on the two-digit code, so 7 is sent as "07". ValidaCTe has
            // already limited the type to 7 to 13.
            pap.tpDoc = StrToTipoDocumentoAnteriorCTe(ok, QStringLiteral("%1").arg(ant.TPDOC, 2, 10, QLatin1Char('0')));
            pap.serie = ant.SERIE;
            pap.subser = ant.SUBSER;
            pap.nDoc = ant.NDOC;
            pap.dEmi = ant.DEMI;
        }
    }

    const QString rntrcTexto = AparaControles(ct.GetRNTRC());
    // Same reading as in ValidaCTe: the word ISENTO is normalised to capitals, anything else keeps
    // its digits. The result goes to both places of the document that hold the RNTRC.
    const QString rntrc = rntrcTexto.toUpper() == QLatin1String("ISENTO") ? QStringLiteral("ISENTO")
                                                                          : Digitos(ct.GetRNTRC());
    norm.rodo.RNTRC = rntrc;
    c.infModal.rodo.RNTRC = rntrc;

    // The service, permit and vehicle data exist for model 67 only. ValidaCTe ensures that one of
    // TAF and state registry is filled, so the other is empty here.
    if (os) {
        norm.infServico.xDescServ = ct.GetXDESCSERV();
        norm.infServico.qCarga = ct.GetQCARGA();
        norm.rodoOS.TAF = Digitos(ct.GetTAF());
        norm.rodoOS.NroRegEstadual = Digitos(ct.GetNROREGESTADUAL());
        norm.rodoOS.veic.placa = AparaControles(ct.GetVEIC_PLACA());
        norm.rodoOS.veic.RENAVAM = Digitos(ct.GetVEIC_RENAVAM());
        norm.rodoOS.veic.UF = AparaControles(ct.GetVEIC_UF());
        const int fret = ct.GetTPFRETAMENTO();
        // Values 0 to 2 are cast directly to the enum; anything else becomes tfNenhum instead of
        // an invalid enum value.
        norm.rodoOS.infFretamento.tpFretamento = fret >= 0 && fret <= 2 ? TtpFretamento(fret) : TtpFretamento::tfNenhum;
        // Uses the later of the two moments, so the trip is not declared as starting before the
        // emission. With emission at 10:00, a trip saved for 08:00 goes out as 10:00, while one
        // saved for 15:00 is kept.
        norm.rodoOS.infFretamento.dhViagem = emissao > ct.GetDHVIAGEM() ? emissao : ct.GetDHVIAGEM();
    }
}
