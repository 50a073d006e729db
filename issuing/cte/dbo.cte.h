/*
 * Describes the CT-e record once, as lists of fields, and derives the code from them. Each entry
 * names a type, a field, a text rule and a size; the macro passed as X decides what to make of it.
 * Here the lists become pure virtual getters and setters of two interfaces, and the implementation
 * expands the same lists into overrides with storage, where rule and size are applied. Callers
 * create a CT through its factory, fill it through setters and reach the tax group through the
 * shared pointer that the CT holds.
 */
#pragma once
// CT: uma linha da tabela CTE (um CT-e, modelo 57, ou um CT-e OS, modelo 67)
// levada entre o modelo de CT-e, a tela de edição, o controlador e a ponte
// fiscal, com o seu grupo de IBS/CBS/IS (uma linha de CTE_IBSCBS). Não toca
// no banco e não confere regra de negócio: cada setter de texto normaliza o
// valor pela regra da coluna e o que se lê de volta é o valor normalizado.
// Números, datas e valores são guardados como vieram (sem arredondar).
//
// Regras de texto dos setters:
//   T(n): LimpaTexto em maiúsculas, até n caracteres;
//   E(n): LimpaTexto sem maiúsculas, até n caracteres, depois em minúsculas
//         (e-mails);
//   D(n): LimpaDoc (só 0-9 e A-Z, em maiúsculas), os n primeiros;
//   N(n): só os dígitos (vazio quando não há), os n primeiros;
//   I(n): inscrição estadual: "ISENTO" (em qualquer caixa) fica "ISENTO";
//         o resto, como N(n);
//   P(n): LimpaPlaca (a mesma redução do LimpaDoc), os n primeiros;
//   Igual: guardado como veio (números, datas, valores e os XML).
// Um texto maior que o limite é cortado, nunca recusado.
//
// Datas e horas: DATE é QDate, TIME é QTime e TIMESTAMP é QDateTime; o
// inválido é o "vazio" (NULL no banco).
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <memory>
#include <type_traits>

// Campos do CT-e na ordem da tabela (o grupo IBSCBS fica à parte, logo
// depois de VERSAO). X(tipo, NOME, regra, tamanho).
#define BALVEX_CT_PARTE(X, P)                                                                                         \
    X(QString, P##CNPJCPF, D, 14)                                                                                     \
    X(QString, P##IE, I, 20)

// P is pasted in front of each name: with TOMA_ the first entry becomes X(QString, TOMA_FONE, N,
// 14), which yields GetTOMA_FONE and SetTOMA_FONE. The list is expanded for five parties (TOMA_,
// REM_, EXP_, REC_, DEST_), so a field added, renamed or resized here changes in all five, and one
// that belongs to a single party goes in the main list instead. CMUN and CEP are integers: 0
// stands for not filled, and leading zeros are lost, so CEP 01310-100 is held as 1310100 and must
// be padded back to eight digits when written out.
#define BALVEX_CT_ENDERECO(X, P)                                                                                      \
    X(QString, P##FONE, N, 14)                                                                                        \
    X(QString, P##EMAIL, E, 60)                                                                                       \
    X(QString, P##XLGR, T, 60)                                                                                        \
    X(QString, P##NRO, T, 60)                                                                                         \
    X(QString, P##XCPL, T, 60)                                                                                        \
    X(QString, P##XBAIRRO, T, 60)                                                                                     \
    X(int, P##CMUN, Igual, 0)                                                                                         \
    X(QString, P##XMUN, T, 60)                                                                                        \
    X(QString, P##UF, T, 2)                                                                                           \
    X(int, P##CEP, Igual, 0)

#define BALVEX_CT_CAMPOS(X)                                                                                           \
    X(QString, DESTCALC, T, 40)                                                                                       \
    X(int, ID, Igual, 0)                                                                                              \
    X(QString, ORIGCALC, T, 40)                                                                                       \
    X(int, VERSAO, Igual, 0)                                                                                          \
    X(int16_t, MODELO, Igual, 0)                                                                                      \
    X(int16_t, SERIE, Igual, 0)                                                                                       \
    X(int, NCT, Igual, 0)                                                                                             \
    X(int, CCT, Igual, 0)                                                                                             \
    X(QString, CHAVE, D, 44)                                                                                          \
    X(QString, CFOP, T, 4)                                                                                            \
    X(QString, NATOP, T, 60)                                                                                          \
    X(int16_t, MODAL, Igual, 0)                                                                                       \
    X(int16_t, TPSERV, Igual, 0)                                                                                      \
    X(int16_t, FORPAG, Igual, 0)                                                                                      \
    X(QDate, DATA_EMISSAO, Igual, 0)                                                                                  \
    X(QTime, HORA_EMISSAO, Igual, 0)                                                                                  \
    X(int16_t, TPIMP, Igual, 0)                                                                                       \
    X(int16_t, TPEMIS, Igual, 0)                                                                                      \
    X(int16_t, TPAMB, Igual, 0)                                                                                       \
    X(int16_t, TPCTE, Igual, 0)                                                                                       \
    X(int16_t, INDGLOBALIZADO, Igual, 0)                                                                              \
    X(int16_t, INDIETOMA, Igual, 0)                                                                                   \
    X(int16_t, CRT, Igual, 0)                                                                                         \
    X(int, CMUNENV, Igual, 0)                                                                                         \
    X(QString, XMUNENV, T, 60)                                                                                        \
    X(QString, UFENV, T, 2)                                                                                           \
    X(int, CMUNINI, Igual, 0)                                                                                         \
    X(QString, XMUNINI, T, 60)                                                                                        \
    X(QString, UFINI, T, 2)                                                                                           \
    X(int, CMUNFIM, Igual, 0)                                                                                         \
    X(QString, XMUNFIM, T, 60)                                                                                        \
    X(QString, UFFIM, T, 2)                                                                                           \
    X(int16_t, RETIRA, Igual, 0)                                                                                      \
    X(QString, XDETRETIRA, T, 60)                                                                                     \
    /* tomador do serviço */                                                                                          \
    BALVEX_CT_PARTE(X, TOMA_)                                                                                         \
    X(QString, TOMA_ISUF, N, 9)                                                                                       \
    X(QString, TOMA_XNOME, T, 60)                                                                                     \
    X(QString, TOMA_XFANT, T, 60)                                                                                     \
    BALVEX_CT_ENDERECO(X, TOMA_)                                                                                      \
    /* remetente */                                                                                                   \
    BALVEX_CT_PARTE(X, REM_)                                                                                          \
    X(QString, REM_XNOME, T, 60)                                                                                      \
    X(QString, REM_XFANT, T, 60)                                                                                      \
    BALVEX_CT_ENDERECO(X, REM_)                                                                                       \
    /* expedidor */                                                                                                   \
    BALVEX_CT_PARTE(X, EXP_)                                                                                          \
    X(QString, EXP_XNOME, T, 60)                                                                                      \
    BALVEX_CT_ENDERECO(X, EXP_)                                                                                       \
    /* recebedor */                                                                                                   \
    BALVEX_CT_PARTE(X, REC_)                                                                                          \
    X(QString, REC_XNOME, T, 60)                                                                                      \
    BALVEX_CT_ENDERECO(X, REC_)                                                                                       \
    /* destinatário */                                                                                                \
    BALVEX_CT_PARTE(X, DEST_)                                                                                         \
    X(QString, DEST_ISUF, N, 9)                                                                                       \
    X(QString, DEST_XNOME, T, 60)                                                                                     \
    BALVEX_CT_ENDERECO(X, DEST_)                                                                                      \
    X(Currency, VTPREST, Igual, 0)                                                                                    \
    X(Currency, VREC, Igual, 0)                                                                                       \
    X(Currency, VCARGA, Igual, 0)                                                                                     \
    X(Currency, VCARGAAVERB, Igual, 0)                                                                                \
    X(QString, PROPRED, T, 60)                                                                                        \
    X(QString, XOUTCAT, T, 30)                                                                                        \
    X(QString, XDESCSERV, T, 2000)                                                                                    \
    X(Currency, QCARGA, Igual, 0)                                                                                     \
    X(QString, RNTRC, T, 20)                                                                                          \
    X(QString, CIOT, T, 20)                                                                                           \
    X(int16_t, LOTA, Igual, 0)                                                                                        \
    X(QDate, DPREV, Igual, 0)                                                                                         \
    X(QString, TAF, T, 20)                                                                                            \
    X(QString, NROREGESTADUAL, T, 25)                                                                                 \
    X(QString, VEIC_PLACA, P, 7)                                                                                      \
    X(QString, VEIC_UF, T, 2)                                                                                         \
    X(QString, VEIC_RENAVAM, N, 20)                                                                                   \
    X(int16_t, TPFRETAMENTO, Igual, 0)                                                                                \
    X(QDateTime, DHVIAGEM, Igual, 0)                                                                                  \
    X(int16_t, ICMS_CST, Igual, 0)                                                                                    \
    X(Currency, ICMS_VBC, Igual, 0)                                                                                   \
    X(Currency, ICMS_PICMS, Igual, 0)                                                                                 \
    X(Currency, ICMS_VICMS, Igual, 0)                                                                                 \
    X(Currency, ICMS_PREDBC, Igual, 0)                                                                                \
    X(Currency, ICMS_VCRED, Igual, 0)                                                                                 \
    X(Currency, ICMS_VICMSDESON, Igual, 0)                                                                            \
    X(QString, ICMS_CBENEF, T, 10)                                                                                    \
    X(Currency, ICMS_VBCSTRET, Igual, 0)                                                                              \
    X(Currency, ICMS_VICMSSTRET, Igual, 0)                                                                            \
    X(Currency, ICMS_PICMSSTRET, Igual, 0)                                                                            \
    X(int16_t, ICMS_INDSN, Igual, 0)                                                                                  \
    X(Currency, ICMS_PREDBC_OUTRAUF, Igual, 0)                                                                        \
    X(Currency, ICMS_VBC_OUTRAUF, Igual, 0)                                                                           \
    X(Currency, ICMS_PICMS_OUTRAUF, Igual, 0)                                                                         \
    X(Currency, ICMS_VICMS_OUTRAUF, Igual, 0)                                                                         \
    X(Currency, DIF_VBCUFFIM, Igual, 0)                                                                               \
    X(Currency, DIF_PFCPUFFIM, Igual, 0)                                                                              \
    X(Currency, DIF_PICMSUFFIM, Igual, 0)                                                                             \
    X(Currency, DIF_PICMSINTER, Igual, 0)                                                                             \
    X(Currency, DIF_PICMSINTERPART, Igual, 0)                                                                         \
    X(Currency, DIF_VFCPUFFIM, Igual, 0)                                                                              \
    X(Currency, DIF_VICMSUFFIM, Igual, 0)                                                                             \
    X(Currency, DIF_VICMSUFINI, Igual, 0)                                                                             \
    X(Currency, VPIS, Igual, 0)                                                                                       \
    X(Currency, VCOFINS, Igual, 0)                                                                                    \
    X(Currency, VIR, Igual, 0)                                                                                        \
    X(Currency, VINSS, Igual, 0)                                                                                      \
    X(Currency, VCSLL, Igual, 0)                                                                                      \
    X(Currency, VTOTTRIB, Igual, 0)                                                                                   \
    X(Currency, VTOTDFE, Igual, 0)                                                                                    \
    X(QString, INFADFISCO, T, 2000)                                                                                   \
    /* a coluna tem 30, mas o leiaute aceita só 15 */                                                                 \
    X(QString, XCARACAD, T, 15)                                                                                       \
    X(QString, XCARACSER, T, 30)                                                                                      \
    X(QString, XEMI, T, 20)                                                                                           \
    X(QString, XOBS, T, 2000)                                                                                         \
    X(int16_t, SITUACAO, Igual, 0)                                                                                    \
    X(int, CSTAT, Igual, 0)                                                                                           \
    X(QString, NPROT, N, 60)                                                                                          \
    X(QString, XMOTIVO, T, 255)                                                                                       \
    X(QDateTime, DATA_AUTORIZACAO, Igual, 0)                                                                          \
    X(QString, XML, Igual, 0)                                                                                         \
    X(QString, XML_CANCELADO, Igual, 0)                                                                               \
    X(QDate, DATA_CADASTRO, Igual, 0)                                                                                 \
    X(QTime, HORA_CADASTRO, Igual, 0)

// Campos do grupo IBS/CBS/IS, na ordem da tabela CTE_IBSCBS.
#define BALVEX_CTIBSCBS_CAMPOS(X)                                                                                     \
    X(int, ID, Igual, 0)                                                                                              \
    X(int, ID_CTE, Igual, 0)                                                                                          \
    X(int16_t, CST, Igual, 0)                                                                                         \
    X(QString, CCLASSTRIB, T, 6)                                                                                      \
    X(Currency, VBC, Igual, 0)                                                                                        \
    X(Currency, PIBSUF, Igual, 0)                                                                                     \
    X(Currency, VIBSUF, Igual, 0)                                                                                     \
    X(Currency, PIBSMUN, Igual, 0)                                                                                    \
    X(Currency, VIBSMUN, Igual, 0)                                                                                    \
    X(Currency, VIBS, Igual, 0)                                                                                       \
    X(Currency, PCBS, Igual, 0)                                                                                       \
    X(Currency, VCBS, Igual, 0)                                                                                       \
    X(Currency, PRED_IBS, Igual, 0)                                                                                   \
    X(Currency, PALIQEFET_IBSUF, Igual, 0)                                                                            \
    X(Currency, PALIQEFET_IBSMUN, Igual, 0)                                                                           \
    X(Currency, PRED_CBS, Igual, 0)                                                                                   \
    X(Currency, PALIQEFET_CBS, Igual, 0)                                                                              \
    X(int16_t, IS_CST, Igual, 0)                                                                                      \
    X(QString, IS_CCLASSTRIB, T, 6)                                                                                   \
    X(Currency, IS_VBC, Igual, 0)                                                                                     \
    X(Currency, IS_PALIQ, Igual, 0)                                                                                   \
    X(Currency, IS_VALOR, Igual, 0)

namespace CTTexto {
// Tipo do argumento de um setter: textos e datas por referência, números por valor.
template <typename T>
using Argumento = std::conditional_t<std::is_class_v<T> && !std::is_same_v<T, Currency>, const T&, T>;
} // namespace CTTexto

// Uses only type and name; the rule and the size are dropped unread. So the rule letters in the
// lists are mere tokens in this header, and whoever includes it needs no function called T or D:
// those have to exist only where the implementation expands the lists. The value is returned by
// copy, so a text read before a later Set keeps its old content. The semicolon is part of the
// macro because the lists put no separator between entries.
#define BALVEX_CT_GETTER(tipo, nome, regra, tamanho) virtual tipo Get##nome() const = 0;
// Argumento turns QString, QDate, QTime and QDateTime into const references and leaves int,
// int16_t and Currency by value. The implementing class has to build its parameter with the same
// alias, or its override would no longer match and would not compile. For an int16_t field, the
// caller must bring a value between -32768 and 32767, since the conversion happens at the call,
// before any rule runs. Setters return nothing, so a caller that needs to know whether a text was
// shortened compares what it passed with what the getter gives back.
#define BALVEX_CT_SETTER(tipo, nome, regra, tamanho) virtual void Set##nome(CTTexto::Argumento<tipo> valor) = 0;

// Grupo IBS/CBS/IS do CT-e (uma linha de CTE_IBSCBS). Tudo começa em 0 ou vazio.
class ICTIBSCBS {
public:
    // Allows an implementation to be destroyed through a pointer to this interface. The shared_ptr
    // from the factory already remembers the concrete type, but a unique_ptr or a plain delete on
    // the interface relies on this destructor being virtual.
    virtual ~ICTIBSCBS() = default;
    // The same list is expanded twice, first for reading and then for writing, so the two sides
    // cannot drift apart. No field is computed from another: setting VIBSUF and VIBSMUN leaves
    // VIBS as it was, so whoever changes a base, a rate or a part must also set the values that
    // depend on it. CST and IS_CST are numbers, so a code 000 and a field never filled both read
    // 0; CCLASSTRIB and IS_CCLASSTRIB are texts, where an empty value can be told from a code made
    // of zeros.
    BALVEX_CTIBSCBS_CAMPOS(BALVEX_CT_GETTER)
    BALVEX_CTIBSCBS_CAMPOS(BALVEX_CT_SETTER)
};

// Cabeçalho do CT-e. Um CT novo tem MODELO 57, SERIE 1, MODAL 1, TPIMP 1,
// TPEMIS 1, o resto 0 ou vazio, e um grupo IBS/CBS só dele.
class ICT {
public:
    // Destroying a CT gives up only its own share of the IBS/CBS group. Code that kept the pointer
    // from GetIBSCBS can go on using the group after the CT is gone, but changes made then reach
    // no CT unless another one holds the same group.
    virtual ~ICT() = default;
    BALVEX_CT_CAMPOS(BALVEX_CT_GETTER)
    // O grupo IBS/CBS: o mesmo objeto que o CT guarda (o que se muda nele o
    // CT vê). Pode ser trocado por outro, ou por nenhum.
    virtual std::shared_ptr<ICTIBSCBS> GetIBSCBS() const = 0;
    // Setters are independent and may be called in any order. None of them fills another field:
    // setting CHAVE does not change MODELO, SERIE, NCT or CCT, and setting a CMUN does not change
    // the matching XMUN or UF, so the caller keeps them consistent. SetIBSCBS only replaces the
    // pointer: it does not copy the group and does not write ID_CTE in it, so the link to the
    // header row has to be set separately. After a null is passed, GetIBSCBS returns null, and
    // readers must test it before use.
    BALVEX_CT_CAMPOS(BALVEX_CT_SETTER)
    virtual void SetIBSCBS(std::shared_ptr<ICTIBSCBS> valor) = 0;
};

#undef BALVEX_CT_GETTER
#undef BALVEX_CT_SETTER

// Each call builds a separate object, so filling one CT never affects another. The default model
// is 57; for a CT-e OS the caller has to set MODELO to 67 itself. Copying the returned pointer
// shares the CT rather than duplicating it. To duplicate one, create a second CT and copy its
// fields, and copy the group field by field too: handing the first CT's group to SetIBSCBS would
// leave both documents writing to the same taxes.
std::shared_ptr<ICT> NovoCT();
// The constructor of a new CT already calls this, so a caller needs it only to replace the group,
// to restore one after a null, or to fill a group on its own before attaching it. ID and ID_CTE
// start at 0, and the new group belongs to no CT until it is passed to SetIBSCBS.
std::shared_ptr<ICTIBSCBS> NovoCTIBSCBS();
